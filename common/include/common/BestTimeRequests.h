#pragma once
// The requests of the best-time protocol as both sides name them: where the
// game sends them and the names of their form fields.
#include <string_view>

namespace common {

// Request targets after the server base address, exactly as the game asks
// for them: the three per-level ones end in a bare "?", the table's does not.
inline constexpr char FIND_TIME_TARGET[] = "/zarvel/find_time.php?";
inline constexpr char ADD_TIME_TARGET[] = "/zarvel/add_time.php?";
inline constexpr char REPLACE_TIME_TARGET[] = "/zarvel/replace_time.php?";
inline constexpr char READ_TIME_TARGET[] = "/zarvel/read_time.php";

// The path of a request target: all before its "?", which the server matches.
constexpr std::string_view PathOf(std::string_view target) { return target.substr(0, target.find('?')); }

// Form fields, in the order the game sends them.
inline constexpr char LEVEL_FIELD[] = "levelPost";
inline constexpr char NAME_FIELD[] = "namePost";
inline constexpr char TIME_FIELD[] = "timePost";
inline constexpr char HASH_FIELD[] = "hashPost";

}  // namespace common
