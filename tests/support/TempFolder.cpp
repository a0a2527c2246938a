/*
 * Makes a uniquely named folder under the system's temporary folder with mkdtemp; write places
 * files below it after creating their parent folders, and the destructor removes the whole tree.
 */
#include "TempFolder.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace frametest {

TempFolder::TempFolder(const std::string& prefix) {
    std::string name = (boost::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, so name then holds the folder
    // actually made.
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + name);
    path_ = name;
}

TempFolder::~TempFolder() {
    // Errors go into this code instead of being thrown, so the destructor never throws.
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::write(const std::string& relative, const std::string& bytes, bool executable) const {
    const std::string file = *this / relative;
    boost::filesystem::create_directories(boost::filesystem::path(file).parent_path());
    writeFile(file, bytes, executable);
    return file;
}

void writeFile(const std::string& path, const std::string& bytes, bool executable) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + path);
        out << bytes;
    }
    // The inner block has already closed the stream, so the bytes are written out before the mode
    // changes.
    if (executable) ::chmod(path.c_str(), 0755);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool exists(const std::string& path) { return boost::filesystem::exists(path); }

}  // namespace frametest
