// The replay reader: any text is a replay or one fault with its line, and a
// replay written back out the way a recording writes it reads back the same.
#include "FuzzSupport.h"
#include "engine/input/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Replay replay;
    std::string error;
    if (!engine::Replay::Parse(fuzz::Text(data, size), "run.replay", replay, error)) {
        FUZZ_CHECK(error.rfind("run.replay:", 0) == 0, "the fault names the file");
        return 0;
    }
    std::string text = engine::Replay::HeaderText(replay.scene, replay.seed);
    for (const auto& f : replay.frames) text += engine::Replay::FrameLine(f.deltaTime, f.input);
    if (replay.ending) text += engine::Replay::EndingLine(*replay.ending);
    engine::Replay again;
    FUZZ_CHECK(engine::Replay::Parse(text, "again.replay", again, error), "a written replay reads back");
    FUZZ_CHECK(again.scene == replay.scene && again.seed == replay.seed && again.ending == replay.ending,
               "the header and the end read back");
    FUZZ_CHECK(again.frames.size() == replay.frames.size(), "every frame reads back");
    for (size_t i = 0; i < again.frames.size(); ++i)
        FUZZ_CHECK(again.frames[i].deltaTime == replay.frames[i].deltaTime && again.frames[i].input == replay.frames[i].input,
                   "a frame reads back unchanged");
    return 0;
}
