#pragma once
// The digest every best-time request is signed with.
#include <string>

class MD5 {
public:
    // 32 lowercase hexadecimal digits of the MD5 digest of the text's UTF-8
    // bytes (no byte-order mark).
    static std::string Md5Sum(const std::string& strToEncrypt);
};
