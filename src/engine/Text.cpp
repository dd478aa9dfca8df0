/*
 * Counts UTF-8 code points by skipping continuation bytes (10xxxxxx).
 */
#include "engine/Text.h"

namespace engine {

size_t Utf8Length(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace engine
