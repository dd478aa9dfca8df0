#include "common/Md5.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace common {

namespace {

// Fetched once: an implicit fetch on every digest looks the algorithm up
// in the provider tables (under a lock) each time, and the server digests
// on every request.
const EVP_MD* Md5Algorithm() {
    static const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> algorithm(EVP_MD_fetch(nullptr, "MD5", nullptr), &EVP_MD_free);
    return algorithm.get();
}

}  // namespace

std::string Md5Hex(std::string_view text) {
    // One context per thread, reset by each use.
    thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    const EVP_MD* algorithm = Md5Algorithm();
    if (!context || !algorithm || EVP_DigestInit_ex2(context.get(), algorithm, nullptr) != 1 ||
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
