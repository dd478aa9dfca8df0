// The level reader: any text turns into a scene document or one error, and
// a document it makes always builds with the shipped templates or fails
// with an error, never a crash.
#include "FuzzSupport.h"
#include "engine/Assets.h"
#include "engine/SceneManager.h"
#include "levels/LevelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestRuntime& t = fuzz::Engine();
    // Beside the shipped legends (cells*.json), as a real level.
    static const std::string path = engine::Assets::DataPath("levels/fuzz.level");
    engine::DataError error;
    auto doc = LevelFile::ToScene(path, fuzz::Text(data, size), error);
    FUZZ_CHECK(doc || !error.text.empty(), "a rejected level names its fault");
    if (doc) {
        t.scene().BeginBuild();
        engine::DataError buildError;
        auto roots = t.runtime().scenes->Build(*doc, path, buildError);
        FUZZ_CHECK(roots || !buildError.text.empty(), "a scene that does not build names its fault");
        t.scene().EndBuild({});
    }
    fuzz::ResetScene();
    return 0;
}
