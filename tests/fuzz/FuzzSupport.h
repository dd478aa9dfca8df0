#pragma once
// Shared by the game's libFuzzer targets: the bytes as text (FuzzText.h),
// a quiet log, a headless engine with the game registered, and scratch
// files for readers that take a path.
#include <string>

#include "FuzzText.h"
#include "support/TestRuntime.h"

namespace fuzz {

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
