// The preference reader: any file opens or is moved aside with one warning;
// what a store opened from it saves opens again.
#include <filesystem>

#include "FuzzSupport.h"
#include "engine/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::error_code ec;
    std::filesystem::remove_all(fuzz::ScratchDir() + "/prefs", ec);
    std::filesystem::create_directory(fuzz::ScratchDir() + "/prefs", ec);
    const std::string path = fuzz::WriteScratch("prefs/prefs.json", fuzz::Text(data, size));
    engine::PreferenceStore store;
    if (store.Open(path)) {
        // Forces a write of everything read.
        store.SetInt("fuzz.saved", 1);
        FUZZ_CHECK(store.Save(), "a store saves into its own folder");
        engine::PreferenceStore again;
        FUZZ_CHECK(again.Open(path), "a saved store opens again");
        FUZZ_CHECK(again.GetInt("fuzz.saved") == 1, "the saved value reads back");
    }
    fuzz::ClearLog();
    return 0;
}
