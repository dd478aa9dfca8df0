#pragma once
// Registers the game's behaviours and data formats with the engine.
namespace engine {
class Runtime;
}

void RegisterGame(engine::Runtime& runtime);
