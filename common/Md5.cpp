#include "common/Md5.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace common {

std::string Md5Hex(std::string_view text) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &digestLength) != 1) {
        // Only a broken OpenSSL installation (MD5 disabled) gets here.
        throw std::runtime_error("OpenSSL MD5 digest failed");
    }
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digestLength * 2);
    for (unsigned int i = 0; i < digestLength; ++i) {
        hex.push_back(HEX_DIGITS[digest[i] >> 4]);
        hex.push_back(HEX_DIGITS[digest[i] & 0x0f]);
    }
    return hex;
}

}  // namespace common
