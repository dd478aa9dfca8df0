#pragma once
// Named physics layers and which pairs of layers see each other (for solid
// contacts, trigger areas and "touches layer" queries alike). The table is
// data (data/layers.json, format at Layers::Parse); an unknown name is an
// error, never a new layer.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {

class Layers {
public:
    // Box2D 2.4's collision filter holds 16 category bits; a layer beyond
    // them would silently stop colliding.
    static constexpr int MAX = 16;
    using Mask = uint32_t;

    struct Table {
        std::vector<std::string> names;
        Mask matrix[MAX] = {};  // bit b of matrix[a]: layers a and b meet
    };

    // Reads a layer table from JSON text (`origin` names it in errors):
    //   {"layers": [{"name": N, "why": TEXT}...],
    //    "meets": [{"among": [N...], "why": TEXT}, {"layers": [N...], "with": [N...], "why": TEXT}...]}
    // Only the pairs listed meet: "among" makes every two of its layers meet
    // (each also itself), "layers" and "with" every layer of one list with
    // every layer of the other. Each "why" says what the layer is for, or why
    // the pairs meet. False with `error` ("origin: /meets/3/with/0: unknown
    // layer \"Spikes\"") on a fault: a layer named twice, an unknown name, a
    // pair listed twice, a 17th layer.
    static bool Parse(const std::string& text, const std::string& origin, Table& out, std::string& error);
    // Replaces the table from a file; on a fault keeps it and returns false
    // with `error` naming the file and position.
    static bool Load(const std::string& path, std::string& error);
    // Back to the built-in names every scene relies on, all pairs meeting.
    static void Reset();

    // -1 when the name is not a layer.
    static int Find(const std::string& name);
    // The same, but an unknown name is a fault in the caller: it is logged
    // (once per name) and -1 returned.
    static int Index(const std::string& name);
    static std::string Name(int index);
    static int Count();
    // The layers' bits; an unknown name is logged and adds none.
    static Mask MaskOf(std::initializer_list<const char*> names);
    static Mask Bit(int index) { return Mask(1) << index; }

    static bool Interact(int a, int b);
    static Mask InteractMask(int layer);
};

}  // namespace engine
