#pragma once
// Client of the best-time server. Until the server connection is built the
// game plays offline: the online flag stays false and requests do nothing.
#include <string>

class LevelController;

class GlobalBestTimeConnector {
public:
    static bool isOnline;

    static void FindTime(int levelID, LevelController& owner);
    static void AddTime(int levelID, const std::string& name, float time, LevelController& owner);
    static void ReplaceTime(int levelID, const std::string& name, float time, LevelController& owner);
};
