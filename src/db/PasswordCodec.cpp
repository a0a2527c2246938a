/*
 * Deciphers stored groupware passwords. The stored text is unescaped, then run through AES counter
 * mode, keyed by the first 16 bytes of the key string, which also serve as the initial counter
 * block. Counter mode XORs a keystream, so the same transform also enciphers.
 */
#include "db/PasswordCodec.hpp"

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>

#include <stdexcept>

namespace Orvy {
namespace DB {

const char* const kDefaultPasswordKey = "HqZtLmWvNcRbXyPkEsJf";

std::string decodePassword(const std::string& stored, const std::string& keyString) {
    return cryptCtr(stored, keyString);
}

std::string cryptCtr(const std::string& text, const std::string& keyString) {
    // An empty stored value returns before the key is checked, so a short key string only raises
    // once a non-empty password is read.
    if (text.empty()) return std::string();
    if (keyString.size() < CryptoPP::AES::DEFAULT_KEYLENGTH) {
        // The key itself stays out of the message.
        throw std::invalid_argument("PASSWORD_KEY must hold at least 16 bytes");
    }
    CryptoPP::byte key[CryptoPP::AES::DEFAULT_KEYLENGTH];
    CryptoPP::byte counter[CryptoPP::AES::BLOCKSIZE];
    // Both copies take the same leading bytes. DEFAULT_KEYLENGTH and BLOCKSIZE are both 16 for
    // AES, so key and counter are identical.
    std::copy(keyString.begin(), keyString.begin() + sizeof key, key);
    std::copy(keyString.begin(), keyString.begin() + sizeof counter, counter);

    CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption cipher;
    cipher.SetKeyWithIV(key, sizeof key, counter, sizeof counter);

    std::string input = unescapeNul(text);
    std::string output;
    // With pumpAll true the whole input passes through at once. The source owns the filter and the
    // filter owns the sink, so neither is deleted here.
    CryptoPP::StringSource source(input, true,
                                  new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::StringSink(output)));
    return output;
}

std::string unescapeNul(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the exact pair is replaced, and i then skips the digit. A trailing backslash, or
        // one before any other byte, is copied unchanged.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '0') {
            result += '\0';
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

}  // namespace DB
}  // namespace Orvy
