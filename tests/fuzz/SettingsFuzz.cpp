// settings.json: any text gives settings or one log line naming the fault.
#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/net/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    engine::Settings settings;
    std::string error;
    if (!engine::Settings::Parse(fuzz::Text(data, size), "settings.json", settings, error)) {
        FUZZ_CHECK(error.rfind("settings.json", 0) == 0, "the fault names the file");
        // Logged first so that back() below reads this very message; QuietLog only cuts the output
        // streams, and the lines stay in memory until ClearLog empties them.
        engine::Log::Warning(error);
        FUZZ_CHECK(engine::Log::Lines().back().find('\n') == std::string::npos, "the fault is one log line");
    }
    fuzz::ClearLog();
    return 0;
}
