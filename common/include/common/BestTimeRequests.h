#pragma once
// The requests of the best-time protocol as both sides name them: where the
// game sends them, the names of their form fields and the texts their
// digests sign. Peers and stored digests rely on every byte here.
#include <string>
#include <string_view>

namespace common {

// Request targets after the server base address, exactly as the game asks
// for them: the three per-level ones end in a bare "?", the table's does not.
inline constexpr char FIND_TIME_TARGET[] = "/zarvel/find_time.php?";
inline constexpr char ADD_TIME_TARGET[] = "/zarvel/add_time.php?";
inline constexpr char REPLACE_TIME_TARGET[] = "/zarvel/replace_time.php?";
inline constexpr char READ_TIME_TARGET[] = "/zarvel/read_time.php";
// GET RUN_TARGET + level: the run of the level's verified record.
inline constexpr char RUN_TARGET[] = "/run/";
// GET: the levels whose record is verified, comma-separated, ascending.
inline constexpr char VERIFIED_TARGET[] = "/verified";

// The path of a request target: all before its "?", which the server matches.
constexpr std::string_view PathOf(std::string_view target) { return target.substr(0, target.find('?')); }

// Form fields, in the order the game sends them.
inline constexpr char LEVEL_FIELD[] = "levelPost";
inline constexpr char NAME_FIELD[] = "namePost";
inline constexpr char TIME_FIELD[] = "timePost";
inline constexpr char HASH_FIELD[] = "hashPost";
// Beside an add or replace: the run that played the time (see RunField) and
// its own digest.
inline constexpr char RUN_FIELD[] = "runPost";
inline constexpr char RUN_HASH_FIELD[] = "runHashPost";

// What each digest signs, the secret following it (see Sign). The values
// are the fields as they travel: the name escaped once, the time as
// TimeText::WireText writes it.
//
// A find signs its level.
inline std::string FindSignedText(std::string_view levelPost) { return std::string(levelPost); }
// An add or replace signs name and time with no separator and no level; the
// server takes each such digest only once.
std::string RecordSignedText(std::string_view namePost, std::string_view timePost);
// A run's digest separates level, name, time and run field, so no field can
// slide into its neighbour.
std::string RunSignedText(std::string_view levelPost, std::string_view namePost, std::string_view timePost,
                          std::string_view runPost);

// hashPost for a signed text: 32 lowercase hex digits of md5(signedText + secret).
std::string Sign(std::string_view signedText, std::string_view secret);
// hashPost of the table download: md5 of the secret URL-escaped, nothing else.
std::string TableDigest(std::string_view secret);

}  // namespace common
