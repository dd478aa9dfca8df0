// Replays and input scripts played through the same code as --replay and
// --input-script: any file is played (headless, a few seconds at most) or
// refused with one line, never a crash. FUZZ_INPUT_SCRIPT picks the kind.
#include "FuzzSupport.h"
#include "engine/core/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratch("run.txt", fuzz::Text(data, size));
    engine::RuntimeOptions options;
#ifdef FUZZ_INPUT_SCRIPT
    options.inputScriptPath = path;
    // A script names no scene; the first level gives it something to play.
    options.scene = "1";
#else
    options.replayPath = path;
#endif
    // A step or frame may ask for hours; the readers are under test, not the levels.
    options.seconds = 2;
    TestRuntime t(options);
    fuzz::QuietLog();
    if (t.runtime().Start()) t.runtime().Run();
    fuzz::ClearLog();
    return 0;
}
