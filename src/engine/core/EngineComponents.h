#pragma once
namespace engine {
// Makes the engine's own kinds (sprites, colliders, cameras, ...) known to
// scene and template files.
void RegisterEngineComponents();
}  // namespace engine
