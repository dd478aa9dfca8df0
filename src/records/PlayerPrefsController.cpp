/*
 * Maps each remembered setting to a fixed key of the preference store and passes values through
 * without keeping a copy. Setters write what they are given, and the Check methods tell a stored
 * value from an absent one. Most getters name no default, so callers for whom absence matters ask
 * the Check method first.
 */
#include "records/PlayerPrefsController.h"

#include "common/NameText.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"

using engine::Prefs;

// Level 7 gives "PersonalBest_7"; the setter, getter and check all build their key here, so they
// agree.
std::string PlayerPrefsController::PersonalBestKey(int levelID) { return PERSONAL_BEST_KEY + std::to_string(levelID); }

// The name is not tested here: PanelEnterName does that before storing it, and CheckPlayerName
// tests it again on reading.
void PlayerPrefsController::SetPlayerName(const std::string& playerName) { Prefs().SetString(PLAYER_NAME_KEY, playerName); }
std::string PlayerPrefsController::GetPlayerName() { return Prefs().GetString(PLAYER_NAME_KEY); }
// A name stored before the holder-name rule tightened, or edited by hand,
// reads as none: the game then asks for one instead of uploading under a
// name the server refuses.
bool PlayerPrefsController::CheckPlayerName() {
    return Prefs().HasKey(PLAYER_NAME_KEY) && common::NameFault(GetPlayerName()) == nullptr;
}

// Replaces the stored time even with a slower one; comparing the two is left to the caller.
void PlayerPrefsController::SetPersonalBestTime(int levelID, float time) { Prefs().SetFloat(PersonalBestKey(levelID), time); }
float PlayerPrefsController::GetPersonalBest(int levelID) { return Prefs().GetFloat(PersonalBestKey(levelID)); }
bool PlayerPrefsController::CheckPersonalBestTime(int levelID) { return Prefs().HasKey(PersonalBestKey(levelID)); }

void PlayerPrefsController::SetMaxLevel(int level) { Prefs().SetInt(MAX_LEVEL, level); }
int PlayerPrefsController::GetMaxLevel() { return Prefs().GetInt(MAX_LEVEL); }
bool PlayerPrefsController::CheckMaxLevel() { return Prefs().HasKey(MAX_LEVEL); }

void PlayerPrefsController::SetToggleMusic(int toggleMusic) { Prefs().SetInt(MUSIC_TOGGLE_KEY, toggleMusic); }
void PlayerPrefsController::SetToggleSFX(int toggleSFX) { Prefs().SetInt(SFX_TOGGLE_KEY, toggleSFX); }
void PlayerPrefsController::SetToggleHighlight(int toggleHighlight) { Prefs().SetInt(HIGHLIGHT_TOGGLE_KEY, toggleHighlight); }
int PlayerPrefsController::GetToggleMusic() { return Prefs().GetInt(MUSIC_TOGGLE_KEY); }
int PlayerPrefsController::GetToggleSFX() { return Prefs().GetInt(SFX_TOGGLE_KEY); }
int PlayerPrefsController::GetToggleHighlight() { return Prefs().GetInt(HIGHLIGHT_TOGGLE_KEY); }
bool PlayerPrefsController::CheckToggleMusic() { return Prefs().HasKey(MUSIC_TOGGLE_KEY); }
bool PlayerPrefsController::CheckToggleSFX() { return Prefs().HasKey(SFX_TOGGLE_KEY); }
bool PlayerPrefsController::CheckToggleHighlight() { return Prefs().HasKey(HIGHLIGHT_TOGGLE_KEY); }

void PlayerPrefsController::SetToggleGhosts(int toggleGhosts) { Prefs().SetInt(GHOST_TOGGLE_KEY, toggleGhosts); }
// No Check method goes with this one, as absence is settled here; a stored 0 still comes back as
// 0.
int PlayerPrefsController::GetToggleGhosts() { return Prefs().HasKey(GHOST_TOGGLE_KEY) ? Prefs().GetInt(GHOST_TOGGLE_KEY) : 1; }
