// Input bindings (data/input.json): any text gives bindings or one error.
#include "FuzzSupport.h"
#include "engine/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::InputBindings bindings;
    std::string error;
    bool ok = engine::InputBindings::Parse(fuzz::Text(data, size), "input.json", bindings, error);
    FUZZ_CHECK(ok || !error.empty(), "rejected bindings name their fault");
    FUZZ_CHECK(ok || error.find('\n') == std::string::npos, "the fault is one line");
    return 0;
}
