/*
 * Holds a named text value; its revision rises only when SetValue really changes the text, not
 * when Configure reads it.
 */
#include "engine/LocalizationToken.h"

#include "engine/Data.h"
#include "engine/SceneObject.h"

namespace engine {

void LocalizationToken::Configure(PropReader& r) {
    r.Read("token", token);
    r.Read("value", value);
}

void LocalizationToken::Awake() {
    if (token.empty()) token = Owner().name;
}

void LocalizationToken::SetValue(std::string v) {
    if (v == value) return;
    value = std::move(v);
    ++revision;
}

}  // namespace engine
