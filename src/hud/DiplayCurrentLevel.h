#pragma once
// The level banner: a label with the level ID that drops in from 200 canvas
// units above its place at level start, stays `displaySeconds` and rises
// back out of view (its object stays active).
//
// The label's word for "level" comes from the scene: either a plain text,
// completed with " " and the level ID, or a translated message whose
// "{LEVEL}" token (a LocalizationToken named LEVEL on the label's object or
// a child) receives the ID, so each language places the number itself.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class TextLabel;
}  // namespace engine

class DiplayCurrentLevel : public engine::Behaviour {
public:
    ENGINE_COMPONENT(DiplayCurrentLevel)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(parentPosition, displaySeconds)

    static constexpr float DROP_HEIGHT = 200;  // canvas units above the rest position
    static constexpr float SLIDE_SECONDS = 0.5f;

    engine::Ref<engine::RectTransform> parentPosition;  // scene data: the rectangle that slides
    int displaySeconds = 5;                             // whole seconds at the rest position
    engine::Ref<engine::TextLabel> text;                // the label on this object

    void Awake() override;
    engine::Routine LoadLevelNumber();
    engine::Routine WaitToSwitchOffDisplay(float targetPositionY);
};
