#pragma once
// The MD5 digest the best-time requests are signed with. MD5 is weak; here it
// only shows that the sender knows the shared secret, nothing is stored with it.
#include <string>
#include <string_view>

namespace common {

// 32 lowercase hexadecimal digits of the MD5 digest (RFC 1321) of the bytes
// of text (UTF-8 as given, no byte-order mark).
std::string Md5Hex(std::string_view text);

}  // namespace common
