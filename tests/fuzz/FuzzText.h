#pragma once
// What every libFuzzer target needs, the server's included (which have no
// engine): the bytes as text and checks of the reader's promises.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A property the reader promises; a broken one is a finding like a crash.
#define FUZZ_CHECK(condition, message)                                                 \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "fuzz check failed: %s (%s)\n", message, #condition); \
            std::abort();                                                              \
        }                                                                              \
    } while (false)

}  // namespace fuzz
