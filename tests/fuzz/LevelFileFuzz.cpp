// The level reader: any text turns into a scene document or one error, and
// a document it makes builds with the shipped templates or fails with an
// error, never a crash. With FUZZ_PLAY_LEVEL the built level also wakes and
// runs a second of frames with no input, as a level the game loaded would.
#include "FuzzSupport.h"
#include "engine/core/Assets.h"
#include "engine/core/SceneManager.h"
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
#ifdef FUZZ_PLAY_LEVEL
        t.scene().EndBuild(roots ? *roots : std::vector<engine::SceneObject*>{});
        if (roots) t.Frames(60);
#else
        t.scene().EndBuild({});
#endif
    }
    fuzz::ResetScene();
    return 0;
}
