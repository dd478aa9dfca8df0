#pragma once
// Named physics layers and which pairs of layers see each other (for solid
// contacts, trigger areas and "touches layer" queries alike).
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Layers {
public:
    static constexpr int MAX = 32;
    using Mask = uint32_t;

    // Index of a layer name; unknown names are added (up to MAX).
    static int Index(const std::string& name);
    // -1 when the name is not a layer.
    static int Find(const std::string& name);
    static std::string Name(int index);
    static Mask MaskOf(std::initializer_list<const char*> names);
    static Mask Bit(int index) { return Mask(1) << index; }

    static bool Interact(int a, int b);
    static void SetInteract(int a, int b, bool value);
    static Mask InteractMask(int layer);
    // Back to the built-in names with every pair interacting.
    static void Reset();
};

}  // namespace engine
