#include "records/Ghost.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "levels/LevelController.h"
#include "player/Player.h"

Ghost* Ghost::Spawn(const engine::Replay& run, engine::Color tint, const std::string& name) {
    std::vector<engine::Vec2> path;
    bool any = false;
    engine::Vec2 last;
    for (const engine::Replay::Frame& f : run.frames) {
        if (f.hasPosition) {
            // The frames before the hero appears hold its first position.
            if (!any) path.assign(path.size(), {f.x, f.y});
            last = {f.x, f.y};
            any = true;
        }
        path.push_back(last);
    }
    if (!any) return nullptr;

    engine::Scene& scene = engine::Scenes().Active();
    engine::SceneObject& object = scene.CreateObject(name);
    auto& sprite = object.AddComponent<engine::Sprite>();
    sprite.color = tint;
    // Light-like: reads as a glow on the dark sky and on the blocks alike.
    sprite.additive = true;
    // Hidden until the hero shows which picture to copy.
    sprite.SetEnabled(false);
    auto& ghost = object.AddComponent<Ghost>();
    ghost.path = std::move(path);
    ghost.level = scene.FindObjectOfType<LevelController>();
    object.SetPosition({ghost.path.front().x, ghost.path.front().y, 0});
    return &ghost;
}

engine::Vec2 Ghost::PositionAt(size_t frame) const {
    if (path.empty()) return {};
    return path[std::min(frame == 0 ? 0 : frame - 1, path.size() - 1)];
}

void Ghost::LateUpdate() {
    if (!level || path.empty()) return;
    auto* sprite = Owner().GetComponent<engine::Sprite>();
    if (sprite && !sprite->Enabled()) {
        // The hero is switched on when the level becomes playable.
        Player* hero = engine::Scenes().Active().FindObjectOfType<Player>();
        const engine::Sprite* heroSprite = hero ? hero->Owner().GetComponentInChildren<engine::Sprite>(true) : nullptr;
        if (!heroSprite) return;
        sprite->image = heroSprite->image;
        sprite->size = heroSprite->size;
        sprite->offset = heroSprite->offset;
        // Under the hero, over the blocks.
        sprite->order = heroSprite->order - 1;
        sprite->SetEnabled(true);
    }
    const engine::Vec2 now = PositionAt(level->framesSinceLoad);
    const engine::Vec3 was = Owner().Position();
    if (sprite) {
        // Faces the way it moves, keeps its facing when it stands.
        if (now.x < was.x - 1e-4f) sprite->flipX = true;
        if (now.x > was.x + 1e-4f) sprite->flipX = false;
    }
    Owner().SetPosition({now.x, now.y, was.z});
}
