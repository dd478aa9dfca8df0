#pragma once
// The player's best run of each level: "runs/LEVEL.run" in the per-user
// folder (a headless run without --home keeps them in memory, like the
// preferences), written whole and atomically like the preferences.
//
// A stored run is only good for the level file and rules it was played on:
// one stamped otherwise (or unreadable) is never shown or sent. It is moved
// aside, not deleted ("LEVEL.run.stale-HASH-rRULES", "LEVEL.run.corrupt"),
// so a player who goes back to an older build finds it again.
#include <optional>
#include <string>

#include "engine/input/Replay.h"

class RunStore {
public:
    static constexpr const char* FOLDER = "runs";

    // The content hash of level `levelID`'s file as it is now ("" when the
    // build list has no such level or the file cannot be read).
    static std::string SceneHash(int levelID);

    // The run was made on level `levelID`'s file as it is now, under these rules.
    static bool Fits(const engine::Replay& run, int levelID);

    static void Save(int levelID, const std::string& runText);
    // The stored run of the level when it is one of this level file and
    // these rules; otherwise none (and a stale or corrupt file is moved aside
    // with one log line).
    static std::optional<engine::Replay> Load(int levelID);

    // Where the level's run is kept; "" when runs are kept in memory.
    static std::string PathOf(int levelID);
    // Forgets the runs kept in memory (a new headless game starts without).
    static void ClearMemory();
};
