/*
 * Keeps the data and asset roots as process-wide strings and joins them into paths by plain
 * concatenation, so a setter affects later calls only; paths already built keep the old root.
 */
#include "engine/core/Assets.h"

namespace engine {

namespace {
std::string dataDir = "data";
std::string assetDir = "build/assets";
}  // namespace

void Assets::SetDataDir(std::string dir) { dataDir = std::move(dir); }
void Assets::SetAssetDir(std::string dir) { assetDir = std::move(dir); }
const std::string& Assets::DataDir() { return dataDir; }
const std::string& Assets::AssetDir() { return assetDir; }
std::string Assets::DataPath(const std::string& relative) { return dataDir + "/" + relative; }
std::string Assets::AssetPath(const std::string& kind, const std::string& name, const std::string& extension) {
    return assetDir + "/" + kind + "/" + name + extension;
}

}  // namespace engine
