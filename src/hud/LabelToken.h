#pragma once
// The token a text label fills into its translated text: the
// LocalizationToken of that name on the label's object or a child.
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/interface/LocalizationToken.h"

inline engine::LocalizationToken* LabelToken(const engine::SceneObject& label, std::string_view name) {
    for (auto* token : label.GetComponentsInChildren<engine::LocalizationToken>(true))
        if (token->Name() == name) return token;
    return nullptr;
}
