/*
 * Decodes a form body into fields that are looked up by name.
 */
#include "FormFields.h"

#include "common/UrlText.h"

namespace blockfall::server {

std::optional<FormFields> FormFields::Parse(std::string_view body) {
    auto parsed = common::ParseForm(body);
    if (!parsed) return std::nullopt;
    FormFields form;
    for (auto& [name, value] : *parsed) {
        // Names are compared after decoding, so "%61=1&a=2" names "a" twice and is refused.
        if (form.Get(name) != nullptr) return std::nullopt;
        form.fields.emplace_back(std::move(name), std::move(value));
    }
    return form;
}

const std::string* FormFields::Get(std::string_view name) const {
    for (const auto& [fieldName, value] : fields) {
        if (fieldName == name) return &value;
    }
    return nullptr;
}

}  // namespace blockfall::server
