#include "menus/OptionsController.h"

#include "engine/core/Data.h"
#include "engine/interface/Button.h"
#include "engine/interface/InputField.h"
#include "engine/interface/Localization.h"
#include "engine/interface/Toggle.h"
#include "records/PlayerPrefsController.h"

void OptionsController::Configure(engine::PropReader& r) { ReadFields(r); }

void OptionsController::UpdateOptionsController() {
    if (PlayerPrefsController::CheckPlayerName()) {
        playerName = PlayerPrefsController::GetPlayerName();
        if (inputFieldName) inputFieldName->SetText(playerName);
    } else if (inputFieldName) {
        // Clears text left from an earlier visit when no name is stored.
        inputFieldName->SetText("");
    }
    // Filling the switches is not the player switching them: no events.
    if (toggleMusic) toggleMusic->SetIsOn(PlayerPrefsController::GetToggleMusic() != 0, false);
    // Switches are stored as numbers: 0 reads as off and anything else as on, while saving writes
    // just 0 or 1.
    if (toggleSFX) toggleSFX->SetIsOn(PlayerPrefsController::GetToggleSFX() != 0, false);
    if (toggleHighlight) toggleHighlight->SetIsOn(PlayerPrefsController::GetToggleHighlight() != 0, false);
    if (toggleGhosts) toggleGhosts->SetIsOn(PlayerPrefsController::GetToggleGhosts() != 0, false);
}

// Runs only while the options screen is shown (this object is on it).
void OptionsController::Update() {
    if (toggleMusic) PlayerPrefsController::SetToggleMusic(toggleMusic->IsOn() ? 1 : 0);
}

// Keeps OK in step with the name field: an empty field disables it, a single character enables it
// again.
void OptionsController::InputFieldChange() {
    if (buttonOK && inputFieldName) buttonOK->SetInteractable(IsOkAvailable(inputFieldName->Text()));
}

void OptionsController::SafeOptions() {
    // A name the server would refuse (blank, invisible, bidirectional
    // controls) is not stored; the old one stays.
    if (inputFieldName && IsOkAvailable(inputFieldName->Text())) PlayerPrefsController::SetPlayerName(inputFieldName->Text());
    if (toggleMusic) PlayerPrefsController::SetToggleMusic(toggleMusic->IsOn() ? 1 : 0);
    if (toggleSFX) PlayerPrefsController::SetToggleSFX(toggleSFX->IsOn() ? 1 : 0);
    if (toggleHighlight) PlayerPrefsController::SetToggleHighlight(toggleHighlight->IsOn() ? 1 : 0);
    if (toggleGhosts) PlayerPrefsController::SetToggleGhosts(toggleGhosts->IsOn() ? 1 : 0);
}

// The localization keeps the choice in its own settings (language.json).
void OptionsController::SetLanguage(std::string_view name) { engine::Localization::Instance().SetCurrentLanguage(name); }

// AnimateLanguageFlags and ControllerMappingImage compare the current language with these same
// spellings, so a change here has to be made there too.
void OptionsController::SetLanguageEN() { SetLanguage("English"); }
void OptionsController::SetLanguageDE() { SetLanguage("German"); }
void OptionsController::SetLanguageFR() { SetLanguage("French"); }
void OptionsController::SetLanguageUA() { SetLanguage("Ukrainian"); }
void OptionsController::SetLanguageRU() { SetLanguage("Russian"); }
