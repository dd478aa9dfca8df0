// The input-script reader: any text is a script of steps that end later
// and later, or one fault with its line.
#include "FuzzSupport.h"
#include "engine/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::InputScript script;
    std::string error;
    if (!engine::InputScript::Parse(fuzz::Text(data, size), "run.script", script, error)) {
        FUZZ_CHECK(error.rfind("run.script:", 0) == 0, "the fault names the file");
        return 0;
    }
    double previous = 0;
    for (const auto& step : script.steps) {
        FUZZ_CHECK(step.until > previous, "each step ends after the one before");
        previous = step.until;
    }
    return 0;
}
