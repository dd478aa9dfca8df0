#pragma once
// The one place that names what the game remembers between runs. Stateless:
// every call goes straight to the preference store.
#include <string>

class PlayerPrefsController {
public:
    static constexpr const char* PLAYER_NAME_KEY = "PlayerName";
    static constexpr const char* PERSONAL_BEST_KEY = "PersonalBest_";
    static constexpr const char* MAX_LEVEL = "MaxLevel";
    static constexpr const char* MUSIC_TOGGLE_KEY = "MusicToggle";
    static constexpr const char* SFX_TOGGLE_KEY = "SFXToggle";
    static constexpr const char* HIGHLIGHT_TOGGLE_KEY = "HighlightToggle";
    static constexpr const char* GHOST_TOGGLE_KEY = "GhostToggle";

    // "PersonalBest_" followed by the level ID in plain decimal digits.
    static std::string PersonalBestKey(int levelID);

    static void SetPlayerName(const std::string& playerName);
    static std::string GetPlayerName();
    // True when a name is stored and the server would take it.
    static bool CheckPlayerName();

    static void SetPersonalBestTime(int levelID, float time);
    static float GetPersonalBest(int levelID);
    static bool CheckPersonalBestTime(int levelID);

    static void SetMaxLevel(int level);
    static int GetMaxLevel();
    static bool CheckMaxLevel();

    static void SetToggleMusic(int toggleMusic);
    static void SetToggleSFX(int toggleSFX);
    static void SetToggleHighlight(int toggleHighlight);
    static int GetToggleMusic();
    static int GetToggleSFX();
    static int GetToggleHighlight();
    static bool CheckToggleMusic();
    static bool CheckToggleSFX();
    static bool CheckToggleHighlight();
    // Ghosts are on unless switched off: an absent key reads as 1.
    static void SetToggleGhosts(int toggleGhosts);
    static int GetToggleGhosts();
};
