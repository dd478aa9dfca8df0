// The level legends (data/levels/cells*.json) as the player sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "levels/Block.h"
#include "player/DestroyBlock.h"
#include "support/BlockWorld.h"
#include "support/TestRuntime.h"

using blockworld::At;
using blockworld::json;

namespace {

// A player tells at a glance what a punch can break: over every cell kind
// of the level legends, no picture of a breakable block is also the
// picture of an unbreakable one.
TEST(BlockLooks, EveryBreakableKindLooksUnlikeEveryUnbreakableOne) {
    json objects = json::array();
    namespace fs = std::filesystem;
    for (auto& entry : fs::directory_iterator(std::string(BLOCKFALL_DATA_DIR) + "/levels")) {
        std::string name = entry.path().filename().string();
        if (name.rfind("cells", 0) != 0 || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        json legend = json::parse(in);
        for (auto& [cell, kind] : legend.items()) {
            json o = At(kind["prefab"], name + " " + cell, float(3 * objects.size()), 50);
            if (kind.contains("override")) o["override"] = kind["override"];
            objects.push_back(o);
            // The look a cell takes under one of its own kind.
            if (kind.contains("covered")) {
                json covered = At(kind["prefab"], name + " " + cell + " covered", float(3 * objects.size()), 50);
                covered["override"] = kind["covered"];
                objects.push_back(covered);
            }
        }
    }
    TestRuntime test;
    ASSERT_TRUE(blockworld::Build(test, objects));
    std::map<std::string, std::string> breakable, unbreakable;  // picture -> a kind showing it
    for (Block* block : test.scene().FindObjectsOfType<Block>()) {
        engine::SceneObject& o = block->Owner();
        const engine::SceneObject* root = &o;
        while (root->Parent()) root = root->Parent();
        std::string kind = root == &o ? o.name : root->name + "/" + o.name;
        if (auto* d = o.GetComponent<DestroyBlock>()) {
            ASSERT_TRUE(d->spriteTransform) << kind;
            breakable[d->spriteTransform->GetComponent<engine::Sprite>()->image] = kind;
        } else if (engine::SceneObject* sprite = o.Find("Sprite")) {
            unbreakable[sprite->GetComponent<engine::Sprite>()->image] = kind;
        }
    }
    EXPECT_GE(breakable.size(), 2u) << "breakable blocks, floating or not";
    for (auto& [picture, kind] : breakable)
        EXPECT_EQ(unbreakable.count(picture), 0u) << kind << " looks like " << unbreakable[picture] << " (" << picture << ")";
}

}  // namespace
