#pragma once
// Reads an ease curve by its name ("OutBack", "InOutSine", ...) from data;
// an unknown name is a fault of the data file, reported at the key.
#include <string>

#include "engine/Data.h"
#include "engine/Tween.h"

inline void ReadEase(engine::PropReader& r, const char* key, engine::Ease& out) {
    if (!r.Has(key)) return;
    std::string name;
    r.Read(key, name);
    if (!engine::ParseEase(name, out)) r.Fail(key, "unknown ease \"" + name + "\"");
}
