/*
 * Makes the menu code reachable from scene data. RegisterMenusModule first hands the menu
 * component types to the component registry, then pairs names with their methods in the operations
 * table, so that a control described in data can run a method by its name. The strings are the
 * contract with that data: a C++ method can be renamed freely while its string stays, but a
 * changed string no longer matches the data that uses it.
 */
#include "GameModules.h"
#include "engine/core/SceneManager.h"
#include "engine/interface/UiEvent.h"
#include "menus/AnimateLanguageFlags.h"
#include "menus/ButtonController.h"
#include "menus/ControllerMappingImage.h"
#include "menus/ControlsCanvas.h"
#include "menus/InfoCanvas.h"
#include "menus/OnScreenKeyboard.h"
#include "menus/OptionsCanvas.h"
#include "menus/OptionsController.h"
#include "menus/PanelHolder.h"
#include "menus/PausePanel.h"
#include "menus/SceneButton.h"
#include "menus/SceneCanvas.h"
#include "menus/SceneSelectionController.h"
#include "menus/StartScreenController.h"
#include "menus/ToggleColorChange.h"

void RegisterMenusModule() {
    using engine::Operations;
    engine::ComponentRegistry::Add<PausePanel>();
    engine::ComponentRegistry::Add<ButtonController>();
    engine::ComponentRegistry::Add<StartScreenController>();
    engine::ComponentRegistry::Add<SceneCanvas>();
    engine::ComponentRegistry::Add<PanelHolder>();
    engine::ComponentRegistry::Add<SceneSelectionController>();
    engine::ComponentRegistry::Add<SceneButton>();
    engine::ComponentRegistry::Add<OptionsController>();
    engine::ComponentRegistry::Add<OptionsCanvas>();
    engine::ComponentRegistry::Add<AnimateLanguageFlags>();
    engine::ComponentRegistry::Add<ToggleColorChange>();
    engine::ComponentRegistry::Add<InfoCanvas>();
    engine::ComponentRegistry::Add<ControlsCanvas>();
    engine::ComponentRegistry::Add<ControllerMappingImage>();
    engine::ComponentRegistry::Add<OnScreenKeyboard>();
    // What menu buttons may call from scene data (clicks and pointer events).
    Operations::Add<ButtonController>("TweenToTargetScale", &ButtonController::TweenToTargetScale);
    Operations::Add<ButtonController>("TweenToRestScale", &ButtonController::TweenToRestScale);
    Operations::Add<ButtonController>("PlayClickSound", &ButtonController::PlayClickSound);
    Operations::Add<ButtonController>("ReloadLevel", &ButtonController::ReloadLevel);
    Operations::Add<ButtonController>("LoadMainMenu", &ButtonController::LoadMainMenu);
    // For the pause panel's retry button. The method asks for the current offer at the moment of
    // the press, so a press after the offer has ended does nothing.
    Operations::Add<PausePanel>("RetryUpload", &PausePanel::RetryUpload);
    Operations::Add<StartScreenController>("StartGame", &StartScreenController::StartGame);
    Operations::Add<StartScreenController>("ContinueGame", &StartScreenController::ContinueGame);
    Operations::Add<StartScreenController>("ShowSceneCanvas", &StartScreenController::ShowSceneCanvas);
    Operations::Add<StartScreenController>("ShowOptionsCanvas", &StartScreenController::ShowOptionsCanvas);
    Operations::Add<StartScreenController>("ShowInfoCanvas", &StartScreenController::ShowInfoCanvas);
    Operations::Add<StartScreenController>("ShowControlsCanvas", &StartScreenController::ShowControlsCanvas);
    Operations::Add<StartScreenController>("ShowStartCanvas", &StartScreenController::ShowStartCanvas);
    Operations::Add<StartScreenController>("AskResetAllPrefs", &StartScreenController::AskResetAllPrefs);
    Operations::Add<StartScreenController>("AskMaxLevel", &StartScreenController::AskMaxLevel);
    Operations::Add<StartScreenController>("AskQuitGame", &StartScreenController::AskQuitGame);
    Operations::Add<StartScreenController>("ConfirmYes", &StartScreenController::ConfirmYes);
    Operations::Add<StartScreenController>("ConfirmNo", &StartScreenController::ConfirmNo);
    // The keys that OnScreenKeyboard builds reach these methods through their own listeners,
    // without these names. Type needs the text to append as its argument; the other three take
    // none.
    Operations::Add<OnScreenKeyboard>("Type", &OnScreenKeyboard::Type);
    Operations::Add<OnScreenKeyboard>("Delete", &OnScreenKeyboard::Delete);
    Operations::Add<OnScreenKeyboard>("ToggleShift", &OnScreenKeyboard::ToggleShift);
    Operations::Add<OnScreenKeyboard>("PressOK", &OnScreenKeyboard::PressOK);
    Operations::Add<PanelHolder>("MovePanelToRight", &PanelHolder::MovePanelToRight);
    Operations::Add<PanelHolder>("MovePanelToLeft", &PanelHolder::MovePanelToLeft);
    // LoadScene is overloaded, with and without a wait in seconds, so a plain method pointer would
    // be ambiguous. The lambda picks the form without arguments and drops the event's value.
    Operations::Add<SceneButton>("LoadScene", [](SceneButton& b, const engine::UiValue&) { b.LoadScene(); });
    // The event's value is ignored: InputFieldChange reads the text from the input field itself
    // and enables or disables OK by it.
    Operations::Add<OptionsController>("InputFieldChange",
                                       [](OptionsController& o, const engine::UiValue&) { o.InputFieldChange(); });
    // Scene data must use this exact spelling. The name is stored only if it passes the OK rule,
    // while the switches are stored either way.
    Operations::Add<OptionsController>("SafeOptions", &OptionsController::SafeOptions);
    // There is one operation per language because these methods take no argument and each passes
    // on a fixed name, as SetLanguageDE passes "German". A further language needs both a method
    // and an entry here.
    Operations::Add<OptionsController>("SetLanguageEN", &OptionsController::SetLanguageEN);
    Operations::Add<OptionsController>("SetLanguageDE", &OptionsController::SetLanguageDE);
    Operations::Add<OptionsController>("SetLanguageFR", &OptionsController::SetLanguageFR);
    Operations::Add<OptionsController>("SetLanguageUA", &OptionsController::SetLanguageUA);
    Operations::Add<OptionsController>("SetLanguageRU", &OptionsController::SetLanguageRU);
    Operations::Add<InfoCanvas>("ShowWebsite", &InfoCanvas::ShowWebsite);
    Operations::Add<InfoCanvas>("OpenTwitter", &InfoCanvas::OpenTwitter);
    Operations::Add<InfoCanvas>("OpenEmail", &InfoCanvas::OpenEmail);
}
