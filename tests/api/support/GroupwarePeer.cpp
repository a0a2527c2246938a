/*
 * Builds the emulator's store inside the home folder and adds groupware user 12. It then connects
 * the home to the emulator for the chosen transport: local access through a link named ag.exe, or
 * an HTTP or HTTPS server with fresh certificates. Members initialise in declaration order, so
 * home exists before the emulator's store path is taken from it. configure writes vesk.ini, and a
 * users row matching the groupware user is added last.
 */
#include "api/support/GroupwarePeer.hpp"

#include <boost/filesystem.hpp>

#include "api/support/ClientFixtures.hpp"

namespace apitest {

const char* const kPasswordUtf8 = "s&c<r>\"et-\xE3\x83\x91\xE3\x82\xB9";

std::string transportName(Transport transport) {
    switch (transport) {
        case Transport::LOCAL: return "local";
        case Transport::HTTP: return "http";
        case Transport::HTTPS: return "https";
    }
    // Fallback for a value outside the enum.
    return "?";
}

void PrintTo(Transport transport, std::ostream* os) { *os << transportName(transport); }

// Three openssl steps: a self-signed CA, a server key with a signing request, then the request
// signed by the CA with the subjectAltName from an extension file; both certificates last two
// days.
Certificates makeCertificates(const std::string& folder, const std::string& subjectAltName) {
    Certificates c{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
    const std::string ec = "ec", curve = "ec_paramgen_curve:prime256v1";
    run({"openssl", "req", "-x509", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-keyout", folder + "/ca.key", "-out",
         c.ca, "-days", "2", "-subj", "/CN=vesk api test CA"});
    run({"openssl", "req", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-keyout", c.key, "-out", folder + "/server.csr",
         "-subj", "/CN=server"});
    writeFile(folder + "/san.ext", "subjectAltName=" + subjectAltName + "\n");
    run({"openssl", "x509", "-req", "-in", folder + "/server.csr", "-CA", c.ca, "-CAkey", folder + "/ca.key",
         "-CAcreateserial", "-out", c.certificate, "-days", "2", "-extfile", folder + "/san.ext"});
    return c;
}

GroupwarePeer::GroupwarePeer(Transport t, const std::vector<std::string>& serveArguments)
    : transport(t), emulator(home.path() + "/ag.exe.db") {
    emulator.addUser("12", "taro", kPasswordUtf8, "\xE5\xA4\xAA\xE9\x83\x8E");
    if (transport == Transport::LOCAL) {
        // A link to the emulator's script runs as the CGI program and finds its store beside itself.
        boost::filesystem::create_symlink(emulatorScript(), home.path() + "/ag.exe");
    } else {
        std::vector<std::string> arguments = serveArguments;
        if (transport == Transport::HTTPS) {
            certificates = makeCertificates(home.path(), "DNS:localhost,IP:127.0.0.1");
            arguments.insert(arguments.end(), {"--tls-cert", certificates.certificate, "--tls-key", certificates.key});
        }
        // The port must be known before configure, which writes it into HOST_URI.
        port = emulator.serve(arguments);
    }
    configure();
    user.groupwareId = "12";
    // Status 20 and groupware id 12, matching the emulator user added above.
    user.usersId = addUsersRow(20, 12);
    user.loginName = "taro";
    // The password is kept as utf8ToSjis output, not the UTF-8 given to the emulator.
    user.password = sjis(kPasswordUtf8);
}

// writeSettings rewrites the whole file, so each call replaces the extra settings of an earlier
// call.
void GroupwarePeer::configure(const std::vector<std::string>& extra) {
    std::vector<std::string> settings;
    switch (transport) {
        case Transport::LOCAL: settings.push_back("ACCESS_METHOD=local"); break;
        case Transport::HTTP: settings.push_back("HOST_URI=http://127.0.0.1:" + std::to_string(port)); break;
        case Transport::HTTPS:
            settings.push_back("HOST_URI=https://127.0.0.1:" + std::to_string(port));
            // Only HTTPS needs the CA file, so the client can verify the emulator's certificate.
            settings.push_back("HTTPS_CA_LOCATION=" + certificates.ca);
            break;
    }
    settings.insert(settings.end(), extra.begin(), extra.end());
    home.writeSettings(settings);
}

}  // namespace apitest
