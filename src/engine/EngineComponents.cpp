/*
 * Registers the engine's own component types with ComponentRegistry, then the operations that
 * interface events in scene data can call on some of them. RegisterEngineComponents is the single
 * entry point and runs both steps. An operation is tied to a component type as well as a name, so
 * one name can serve several kinds: SetText is registered for InputField and TextLabel, SetValue
 * for Slider and LocalizationToken.
 */
#include "engine/EngineComponents.h"

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/FeedbackPlayer.h"
#include "engine/Light2D.h"
#include "engine/LineRenderer.h"
#include "engine/LocalizationToken.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/TouchButton.h"

namespace engine {

namespace {
// Operations scene data can bind interface events to on the engine's own kinds.
void RegisterEngineOperations() {
    // The flag lasts for the whole run and nothing clears it, so a second call returns before
    // adding the same names again.
    static bool done = false;
    if (done) return;
    done = true;
    // This one acts on the object itself rather than on a component, so it names no component
    // type.
    Operations::AddObjectOperation("SetActive", [](SceneObject& o, const UiValue& v) { o.SetActive(v.AsBool()); });
    Operations::Add<Selectable>("SetInteractable", &Selectable::SetInteractable);
    Operations::Add<Selectable>("Select", &Selectable::Select);
    Operations::Add<Button>("Press", &Button::Press);
    // Toggle and Slider go through lambdas that take the bool or float out of the event's UiValue
    // before calling the setter.
    Operations::Add<Toggle>("SetIsOn", std::function<void(Toggle&, const UiValue&)>([](Toggle& t, const UiValue& v) { t.SetIsOn(v.AsBool()); }));
    Operations::Add<Slider>("SetValue", std::function<void(Slider&, const UiValue&)>([](Slider& s, const UiValue& v) { s.SetValue(v.AsFloat()); }));
    Operations::Add<InputField>("SetText", &InputField::SetText);
    Operations::Add<InputField>("ActivateInputField", &InputField::ActivateInputField);
    Operations::Add<TextLabel>("SetText", &TextLabel::SetText);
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
    // Operations for a newly listed component go into this function, under its type.
    RegisterEngineOperations();
}

}  // namespace engine
