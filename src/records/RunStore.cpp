/*
 * Keeps one run text per level, as a file or in a map, and hands back only a run that still parses
 * and fits the level as it is now. PathOf chooses the place, and its empty result sends both Save
 * and Load to the map. Load reads the text, parses it, then asks Fits; a text that fails either
 * step is erased from the map or, on disk, goes to PutAside.
 */
#include "records/RunStore.h"

#include <filesystem>
#include <map>

#include "engine/core/Assets.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "levels/RulesVersion.h"
#include "records/RunRecording.h"

using engine::Log;

namespace {

// Built on first use and shared by Save, Load and ClearMemory.
std::map<int, std::string>& Memory() {
    static std::map<int, std::string> runs;
    return runs;
}

// Like the language: a headless run keeps them in memory unless given --home.
bool InMemory() {
    const engine::Runtime* runtime = engine::Runtime::Current();
    if (!runtime) return true;
    const engine::RuntimeOptions& o = runtime->Options();
    return (o.headless && o.homeDir.empty()) || runtime->HomeDir().empty();
}

// `message` names the file (and the position of a fault) first.
void PutAside(const std::string& path, const std::string& suffix, const std::string& message) {
    std::string error;
    const std::string aside = engine::MoveAside(path, suffix, error);
    // An empty result means the move failed: the file is not used now, and a later Load can meet
    // it again.
    if (aside.empty()) Log::Warning(message + "; cannot move it aside (" + error + "), not used");
    else Log::Warning(message + "; moved to " + aside);
}

}  // namespace

std::string RunStore::PathOf(int levelID) {
    if (InMemory()) return {};
    // InMemory returned false, so a runtime exists and its home folder is not empty.
    return engine::Runtime::Current()->HomeDir() + "/" + FOLDER + "/" + std::to_string(levelID) + ".run";
}

std::string RunStore::SceneHash(int levelID) {
    const engine::SceneManager& scenes = engine::Scenes();
    const std::string file = scenes.FileOf(levelID);
    std::string text;
    if (file.empty() || !engine::ReadTextFile(engine::Assets::DataPath(file), text)) return {};
    return engine::Replay::ContentHash(text);
}

// The stamped hash must be non-empty because SceneHash answers "" for a level it cannot read, and
// two empty hashes would otherwise match. The rules range includes both ends. These tests come
// before SceneHash, so a run that fails them costs no file read.
bool RunStore::Fits(const engine::Replay& run, int levelID) {
    return run.rules >= OLDEST_RULES_VERSION && run.rules <= RULES_VERSION && !run.sceneHash.empty() &&
           run.sceneHash == SceneHash(levelID) && run.scene == std::to_string(levelID);
}

void RunStore::Save(int levelID, const std::string& runText) {
    const std::string path = PathOf(levelID);
    if (path.empty()) {
        Memory()[levelID] = runText;
        return;
    }
    std::error_code ec;
    // The code in ec is not examined; if the folder could not be made, the write below fails and
    // logs its error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string error;
    if (!engine::ReplaceFile(path, runText, error))
        Log::Warning("Cannot keep the run of level " + std::to_string(levelID) + ": " + error);
}

std::optional<engine::Replay> RunStore::Load(int levelID) {
    const std::string path = PathOf(levelID);
    std::string text;
    if (path.empty()) {
        auto it = Memory().find(levelID);
        if (it == Memory().end()) return std::nullopt;
        text = it->second;
    } else {
        std::error_code ec;
        // A missing file sets ec too and skips the size test; ReadRegularFile then tells missing
        // from failed.
        const auto size = std::filesystem::file_size(path, ec);
        // No run the game writes comes near this; a bigger file is not one of them.
        if (!ec && size > 2 * RunRecording::MAX_BYTES) {
            PutAside(path, ".corrupt", path + ": " + std::to_string(size) + " bytes, too long for a run");
            return std::nullopt;
        }
        std::string error;
        switch (engine::ReadRegularFile(path, text, error)) {
            case engine::FileRead::Missing: return std::nullopt;
            // An unreadable file stays in place, unlike an oversized, corrupt or stale one.
            case engine::FileRead::Failed: Log::Warning(path + ": " + error + "; no ghost of the best run"); return std::nullopt;
            case engine::FileRead::Ok: break;
        }
    }
    const std::string origin = path.empty() ? "run of level " + std::to_string(levelID) : path;
    engine::Replay run;
    std::string error;
    if (!engine::Replay::Parse(text, origin, run, error)) {
        if (path.empty()) {
            Log::Warning(error);
            Memory().erase(levelID);
        } else {
            PutAside(path, ".corrupt", error);
        }
        return std::nullopt;
    }
    if (!Fits(run, levelID)) {
        const std::string why = origin + ": recorded on another version of the level or of the rules (scene-hash " +
                                (run.sceneHash.empty() ? std::string("none") : run.sceneHash) + ", rules " +
                                std::to_string(run.rules) + ")";
        if (path.empty()) {
            Log::Warning(why);
            Memory().erase(levelID);
        } else {
            // A run with no hash and rules -1 gets ".stale-none-r0"; negative rules are written as
            // 0.
            const std::string suffix = ".stale-" + (run.sceneHash.empty() ? std::string("none") : run.sceneHash) + "-r" +
                                       std::to_string(run.rules < 0 ? 0 : run.rules);
            PutAside(path, suffix, why);
        }
        return std::nullopt;
    }
    return run;
}

// Run files on disk are left alone.
void RunStore::ClearMemory() { Memory().clear(); }
