// Replays and input scripts played through the same code as --replay and
// --input-script: any file is played (headless, a few seconds at most) or
// refused with one line, never a crash. FUZZ_INPUT_SCRIPT picks the kind.
// A script names no scene and plays level 1, unless its first line is the
// comment "# scene NAME": seeds for other levels (a death by a laser or a
// spike) start where they were written.
#include "FuzzSupport.h"
#include "engine/core/Runtime.h"

namespace {

// Game seconds a run may play. A step or frame may ask for hours; the
// readers are under test, not the levels. Long enough for the shipped
// deaths, restarts and the shorter solutions to end as they do in the
// game, so fuzzing starts from their deep paths.
constexpr double MAX_SECONDS = 16;

#ifdef FUZZ_INPUT_SCRIPT
std::string SceneOf(const std::string& text) {
    const std::string mark = "# scene ";
    if (text.rfind(mark, 0) != 0) return "1";
    const std::string scene = text.substr(mark.size(), text.find('\n') - mark.size());
    return scene.empty() ? "1" : scene;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    const std::string path = fuzz::WriteScratch("run.txt", text);
    engine::RuntimeOptions options;
#ifdef FUZZ_INPUT_SCRIPT
    options.inputScriptPath = path;
    options.scene = SceneOf(text);
#else
    options.replayPath = path;
#endif
    options.seconds = MAX_SECONDS;
    TestRuntime t(options);
    fuzz::QuietLog();
    if (t.runtime().Start()) t.runtime().Run();
    fuzz::ClearLog();
    return 0;
}
