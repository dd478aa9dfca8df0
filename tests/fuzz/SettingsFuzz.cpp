// settings.json: any file gives settings or one warning and none.
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        fuzz::QuietLog();
        // Only the file is under test.
        unsetenv(engine::Settings::SERVER_VARIABLE);
        unsetenv(engine::Settings::SECRET_VARIABLE);
        return true;
    }();
    (void)once;
    fuzz::WriteScratch(engine::Settings::FILE_NAME, fuzz::Text(data, size));
    engine::Settings s = engine::Settings::Load(fuzz::ScratchDir());
    FUZZ_CHECK(s.server.empty() || s.server.back() != '/', "the server address has no trailing slash");
    fuzz::ClearLog();
    return 0;
}
