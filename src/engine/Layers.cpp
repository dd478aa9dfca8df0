#include "engine/Layers.h"

#include <cassert>

namespace engine {
namespace {
struct LayerTable {
    std::vector<std::string> names;
    Layers::Mask matrix[Layers::MAX];
    LayerTable() { Fill(); }
    void Fill() {
        names = {"Default", "Block", "Ground", "Solid", "Spike", "Climbing", "Player", "Target", "Enemy", "Laser"};
        for (auto& m : matrix) m = ~Layers::Mask(0);
    }
};
LayerTable& Table() {
    static LayerTable t;
    return t;
}
}  // namespace

int Layers::Find(const std::string& name) {
    auto& t = Table();
    for (size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == name) return int(i);
    return -1;
}

int Layers::Index(const std::string& name) {
    int i = Find(name);
    if (i >= 0) return i;
    auto& t = Table();
    assert(t.names.size() < MAX && "too many physics layers");
    t.names.push_back(name);
    return int(t.names.size() - 1);
}

std::string Layers::Name(int index) {
    auto& t = Table();
    return index >= 0 && size_t(index) < t.names.size() ? t.names[index] : std::string();
}

Layers::Mask Layers::MaskOf(std::initializer_list<const char*> names) {
    Mask m = 0;
    for (const char* n : names) m |= Bit(Index(n));
    return m;
}

bool Layers::Interact(int a, int b) { return (Table().matrix[a] >> b) & 1u; }

void Layers::SetInteract(int a, int b, bool value) {
    auto& t = Table();
    if (value) {
        t.matrix[a] |= Bit(b);
        t.matrix[b] |= Bit(a);
    } else {
        t.matrix[a] &= ~Bit(b);
        t.matrix[b] &= ~Bit(a);
    }
}

Layers::Mask Layers::InteractMask(int layer) { return Table().matrix[layer]; }

void Layers::Reset() { Table().Fill(); }

}  // namespace engine
