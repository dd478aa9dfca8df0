// Input bindings (data/input.json): any text gives bindings or one log line
// naming the fault.
#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    engine::InputBindings bindings;
    std::string error;
    if (!engine::InputBindings::Parse(fuzz::Text(data, size), "input.json", bindings, error)) {
        FUZZ_CHECK(error.rfind("input.json", 0) == 0, "the fault names the file");
        engine::Log::Error(error);
        FUZZ_CHECK(engine::Log::Lines().back().find('\n') == std::string::npos, "the fault is one log line");
    }
    fuzz::ClearLog();
    return 0;
}
