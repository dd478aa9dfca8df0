/*
 * Holds what fuzz inputs share in function-local statics, so the engine and the scratch folder are
 * made on first use and then reused. What one input leaves in the scene or the log is dropped
 * through ResetScene or ClearLog. A normal exit destroys the statics and removes the folder;
 * abort() does not.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/Log.h"

namespace fuzz {

void QuietLog() {
    engine::Log::ToStdout(false);
    engine::Log::ToStderr(false);
}

void ClearLog() { engine::Log::Clear(); }

TestRuntime& Engine() {
    static std::unique_ptr<TestRuntime> engine = [] {
        auto t = std::make_unique<TestRuntime>();
        QuietLog();
        return t;
    }();
    return *engine;
}

void ResetScene() {
    engine::Scene& scene = Engine().scene();
    scene.DestroyAll();
    ClearLog();
}

namespace {
struct Scratch {
    std::string dir;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "blockfall-fuzz.XXXXXX").string();
        // mkdtemp fills in the X's in place, so dir is copied only afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
}  // namespace

const std::string& ScratchDir() {
    static Scratch scratch;
    return scratch.dir;
}

std::string WriteScratch(const std::string& name, const std::string& text) {
    std::string path = ScratchDir() + "/" + name;
    // Truncating drops the previous input's text.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return path;
}

}  // namespace fuzz
