// The scene and template loader: any JSON text is built as a scene document
// and copied in as a template; bad data gives an error, never a crash.
#include "FuzzSupport.h"
#include "engine/core/Data.h"
#include "engine/core/SceneManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestRuntime& t = fuzz::Engine();
    engine::DataError error;
    auto doc = engine::ParseJson(fuzz::Text(data, size), "fuzz.json", error);
    if (doc) {
        engine::SceneManager& scenes = *t.runtime().scenes;
        t.scene().BeginBuild();
        engine::DataError buildError;
        auto roots = scenes.Build(*doc, "fuzz.json", buildError);
        FUZZ_CHECK(roots || !buildError.text.empty(), "a scene that does not build names its fault");
        t.scene().EndBuild({});
        fuzz::ResetScene();
        // The same document as a template (data/prefabs/NAME.json).
        scenes.Instantiate(engine::Template{"fuzz", "prefabs/fuzz.json", *doc}, {1, 2, 0});
    }
    fuzz::ResetScene();
    return 0;
}
