/*
 * Loads a label's settings and works out the string it shows, either plain text or a translated
 * message filled with token values. The result is cached in mutable members, so asking again is
 * cheap. The scene's structure version decides when the tokens are searched for, and a sum of
 * revisions decides when the message is translated again.
 */
#include "engine/interface/TextLabel.h"

#include "engine/core/Data.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/Localization.h"
#include "engine/interface/LocalizationToken.h"

namespace engine {

void TextLabel::Configure(PropReader& r) {
    Graphic::Configure(r);
    r.Read("text", text);
    r.Read("message", message);
    r.Read("height", height);
    r.Read("fontSize", fontSize);
    r.ReadEnum("align", align, {{"Left", Align::Left}, {"Center", Align::Center}, {"Right", Align::Right}});
    r.ReadEnum("verticalAlign", verticalAlign,
               {{"Top", VerticalAlign::Top}, {"Middle", VerticalAlign::Middle}, {"Bottom", VerticalAlign::Bottom}});
    r.Read("wrap", wrap);
    r.Read("order", order);
    r.Read("outline", outline);
    r.Read("outlineColor", outlineColor);
    // Starts from the current width, so a value out of range is reported and leaves that width in
    // place. Both ends are allowed: 0.25 is taken, 0.3 is not.
    float width = outlineWidth;
    r.Read("outlineWidth", width);
    if (width >= 0 && width <= 0.25f) outlineWidth = width;
    else r.Fail("outlineWidth", "expected a share of the line height from 0 to 0.25");
}

// The returned reference points at `text` or `shown` inside the label, so a later change or call
// can alter what it reads.
const std::string& TextLabel::DisplayText() const {
    if (message.empty()) return text;
    // The tokens are searched again only when the scene's hierarchy changed;
    // other tokens than before (one replaced by another with the same
    // revision) make the text anew.
    if (const uint64_t version = OwnerPtr() ? Owner().GetScene().StructureVersion() : 0; !version || version != tokensVersion) {
        tokens.clear();
        if (OwnerPtr()) Owner().GetComponentsInChildren(tokens, true);
        tokensVersion = version;
        std::vector<uint64_t> ids;
        for (const LocalizationToken* t : tokens) ids.push_back(t->InstanceId());
        if (ids != tokenIds) shownValid = false;
        tokenIds = std::move(ids);
    }
    // Revisions only grow, so a sum (with the count) changes whenever any one does.
    uint64_t revision = Localization::Instance().Revision() * 1000003u + tokens.size();
    for (const LocalizationToken* t : tokens) revision += t->Revision();
    if (shownValid && revision == shownRevision && shownFor == message) return shown;
    std::map<std::string, std::string, std::less<>> values;
    // emplace keeps the first value stored for a name, so of two tokens with the same name the one
    // found earlier wins.
    for (const LocalizationToken* t : tokens) values.emplace(t->Name(), t->value);
    shown = Localization::Instance().Translate(message, values);
    shownFor = message;
    shownRevision = revision;
    shownValid = true;
    return shown;
}

}  // namespace engine
