#pragma once
// A named value carried into translated texts: a text label on this object
// or one of its parents replaces "{TOKEN}" in its text with `value`.
//
// Designer keys: "token" (defaults to the object's name when empty),
// "value" (the text shown until code sets another).
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace engine {

class LocalizationToken : public Component {
public:
    ENGINE_COMPONENT(LocalizationToken)
    void Configure(PropReader& r) override;

    std::string token;
    std::string value;

    // The token's name: `token`, or the object's name when that is empty.
    const std::string& Name() const;
    const std::string& Value() const { return value; }
    // Sets the value and bumps Revision() when it changed.
    void SetValue(std::string newValue);
    // Changes whenever the value changes.
    uint64_t Revision() const { return revision; }

private:
    uint64_t revision = 1;
};

}  // namespace engine
