// The preference reader: any file's text gives the values or one line
// naming the fault; what a store read from it saves opens again.
#include <filesystem>

#include "FuzzSupport.h"
#include "engine/core/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string dir = fuzz::ScratchDir() + "/prefs";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directory(dir, ec);
    const std::string path = dir + "/prefs.json";
    engine::PreferenceStore store;
    FUZZ_CHECK(store.Open(path), "a missing file is an empty store");
    std::string error;
    if (!store.Load(fuzz::Text(data, size), "prefs.json", error)) {
        FUZZ_CHECK(error.rfind("prefs.json", 0) == 0, "the fault names the file");
    } else {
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
