/*
 * Holds a named value for translated texts and counts its changes, so that a reader can poll the
 * revision instead of comparing strings.
 */
#include "engine/interface/LocalizationToken.h"

#include <utility>

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"

namespace engine {

void LocalizationToken::Configure(PropReader& r) {
    r.Read("token", token);
    // Read into a copy so that a new value passes through SetValue; reading straight into the
    // field would leave the revision unchanged.
    std::string initial = value;
    r.Read("value", initial);
    SetValue(std::move(initial));
}

const std::string& LocalizationToken::Name() const { return token.empty() && OwnerPtr() ? Owner().name : token; }

void LocalizationToken::SetValue(std::string newValue) {
    if (newValue == value) return;
    value = std::move(newValue);
    ++revision;
}

}  // namespace engine
