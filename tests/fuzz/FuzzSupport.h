#pragma once
// Shared by the libFuzzer targets: the bytes as text, a quiet log, a
// headless engine with the game registered, and scratch files for readers
// that take a path.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TestRuntime.h"

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A property the reader promises; a broken one is a finding like a crash.
#define FUZZ_CHECK(condition, message)                                          \
    do {                                                                        \
        if (!(condition)) {                                                     \
            std::fprintf(stderr, "fuzz check failed: %s (%s)\n", message, #condition); \
            std::abort();                                                       \
        }                                                                       \
    } while (false)

// The log is kept in memory only, emptied after each input so a long run
// does not grow it.
void QuietLog();
void ClearLog();

// One headless engine for the whole run, built on first use, its scene
// emptied by Reset() after every input.
TestRuntime& Engine();
void ResetScene();

// A private folder for the run (removed at exit) and a file in it holding
// `text`; returns the file's path.
const std::string& ScratchDir();
std::string WriteScratch(const std::string& name, const std::string& text);

}  // namespace fuzz
