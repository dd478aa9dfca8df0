#pragma once
// A named value that translated texts show in place of "{NAME}": a text
// label gathers the tokens on its own object and its children.
#include <cstdint>
#include <string>

#include "engine/Component.h"

namespace engine {

class LocalizationToken : public Component {
public:
    ENGINE_COMPONENT(LocalizationToken)
    void Configure(PropReader& r) override;
    void Awake() override;

    std::string token;  // defaults to the object's name
    std::string value;

    void SetValue(std::string v);
    const std::string& Value() const { return value; }
    // Changes on every SetValue, so labels know when to lay out again.
    uint64_t Revision() const { return revision; }

private:
    uint64_t revision = 1;
};

}  // namespace engine
