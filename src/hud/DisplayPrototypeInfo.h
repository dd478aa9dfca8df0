#pragma once
// Two labels for test builds: "v" and the version string, and the name of
// the running scene.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class TextLabel;
}

class DisplayPrototypeInfo : public engine::Behaviour {
public:
    ENGINE_COMPONENT(DisplayPrototypeInfo)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(levelText, versionText)

    engine::Ref<engine::TextLabel> levelText;    // scene data
    engine::Ref<engine::TextLabel> versionText;  // scene data

    void Awake() override;
};
