#pragma once
// Where the game's files are: the data folder (scenes, levels, templates,
// bindings, translations) and the rendered assets (pictures, sounds, music).
#include <string>

namespace engine {

class Assets {
public:
    static void SetDataDir(std::string dir);
    static void SetAssetDir(std::string dir);
    static const std::string& DataDir();
    static const std::string& AssetDir();
    // DataDir()/relative
    static std::string DataPath(const std::string& relative);
    // AssetDir()/kind/name + extension, e.g. ("sprites", "block", ".png").
    static std::string AssetPath(const std::string& kind, const std::string& name, const std::string& extension);
};

}  // namespace engine
