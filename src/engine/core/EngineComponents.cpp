/*
 * Fills two registries for the engine's built-in kinds. The public function adds the component
 * types to ComponentRegistry, then calls a file-local helper that adds named operations to
 * Operations, each tied to a component type or to the scene object itself. Operations that need a
 * plain bool or float convert the UiValue they are given first.
 */
#include "engine/core/EngineComponents.h"

#include "engine/audio/Audio.h"
#include "engine/core/FeedbackPlayer.h"
#include "engine/core/SceneManager.h"
#include "engine/interface/Button.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/InputField.h"
#include "engine/interface/LocalizationToken.h"
#include "engine/interface/ModalPanel.h"
#include "engine/interface/OnScreenJoystick.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/Slider.h"
#include "engine/interface/Toggle.h"
#include "engine/interface/TouchButton.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Operations scene data can bind interface events to on the engine's own kinds.
void RegisterEngineOperations() {
    // Lets the operations be added once per process: a repeated RegisterEngineComponents() runs
    // its component adds again but returns here.
    static bool done = false;
    if (done) return;
    done = true;
    // Acts on the SceneObject itself, so it is added without a component type.
    Operations::AddObjectOperation("SetActive", [](SceneObject& o, const UiValue& v) { o.SetActive(v.AsBool()); });
    Operations::Add<Selectable>("SetInteractable", &Selectable::SetInteractable);
    Operations::Add<Selectable>("Select", &Selectable::Select);
    Operations::Add<Button>("Press", &Button::Press);
    // SetIsOn takes the converted bool, so a lambda unpacks the UiValue; the std::function spells
    // out the signature that a bare lambda does not carry.
    Operations::Add<Toggle>(
        "SetIsOn", std::function<void(Toggle&, const UiValue&)>([](Toggle& t, const UiValue& v) { t.SetIsOn(v.AsBool()); }));
    Operations::Add<Slider>(
        "SetValue", std::function<void(Slider&, const UiValue&)>([](Slider& s, const UiValue& v) { s.SetValue(v.AsFloat()); }));
    Operations::Add<InputField>("SetText", &InputField::SetText);
    Operations::Add<InputField>("ActivateInputField", &InputField::ActivateInputField);
    Operations::Add<TextLabel>("SetText", &TextLabel::SetText);
    // The same name is also added for Slider, as "SetText" is for both InputField and TextLabel,
    // so an operation is identified by its type and name together.
    Operations::Add<LocalizationToken>("SetValue", &LocalizationToken::SetValue);
}
}  // namespace

void RegisterEngineComponents() {
    ComponentRegistry::Add<Sprite>();
    ComponentRegistry::Add<TextLabel>();
    ComponentRegistry::Add<Camera>();
    ComponentRegistry::Add<Collider>();
    ComponentRegistry::Add<RigidBody>();
    ComponentRegistry::Add<AudioSource>();
    ComponentRegistry::Add<Animator>();
    ComponentRegistry::Add<ParticleSystem>();
    ComponentRegistry::Add<LineRenderer>();
    ComponentRegistry::Add<Light2D>();
    ComponentRegistry::Add<FeedbackPlayer>();
    ComponentRegistry::Add<LocalizationToken>();
    ComponentRegistry::Add<Canvas>();
    ComponentRegistry::Add<RectTransform>();
    ComponentRegistry::Add<Image>();
    ComponentRegistry::Add<Button>();
    ComponentRegistry::Add<Toggle>();
    ComponentRegistry::Add<Slider>();
    ComponentRegistry::Add<InputField>();
    ComponentRegistry::Add<OnScreenJoystick>();
    ComponentRegistry::Add<TouchButton>();
    ComponentRegistry::Add<ModalPanel>();
    RegisterEngineOperations();
}

}  // namespace engine
