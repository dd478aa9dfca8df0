// Replay frame lines ("h=1 b=Fire1 ..."): every line reads or is refused
// with a reason, and a frame read back from its own line is the same frame,
// which is what makes a recorded run replay exactly.
#include "FuzzSupport.h"
#include "engine/input/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::InputFrame frame;
    std::string error;
    if (!engine::InputFrame::FromLine(fuzz::Text(data, size), frame, error)) {
        FUZZ_CHECK(!error.empty(), "a refused line has a reason");
        return 0;
    }
    engine::InputFrame again;
    FUZZ_CHECK(engine::InputFrame::FromLine(frame.ToLine(), again, error), "a written frame reads back");
    FUZZ_CHECK(again == frame, "a written frame reads back unchanged");
    return 0;
}
