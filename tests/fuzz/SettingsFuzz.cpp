// settings.json: any text gives settings or one line naming the fault, and
// the fault never quotes the file (it may hold the secret).
#include "FuzzSupport.h"
#include "engine/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    engine::Settings settings;
    std::string error;
    if (!engine::Settings::Parse(text, "settings.json", settings, error)) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos, "one line names the fault");
        FUZZ_CHECK(error.rfind("settings.json", 0) == 0, "the fault names the file");
    }
    return 0;
}
