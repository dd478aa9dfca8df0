// The input-script reader: any text is a script of steps in time order
// (a step far shorter than a frame may end where the one before did), or
// one fault with its line.
#include <cmath>

#include "FuzzSupport.h"
#include "engine/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::InputScript script;
    std::string error;
    if (!engine::InputScript::Parse(fuzz::Text(data, size), "run.script", script, error)) {
        FUZZ_CHECK(error.rfind("run.script:", 0) == 0, "the fault names the file");
        return 0;
    }
    double previous = 0;
    for (const auto& step : script.steps) {
        FUZZ_CHECK(std::isfinite(step.until) && step.until >= previous, "steps end in time order");
        previous = step.until;
    }
    return 0;
}
