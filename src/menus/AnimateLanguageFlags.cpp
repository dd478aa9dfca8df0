/*
 * Steers the scale of the five flag buttons from the interface language. LateUpdate reads the
 * language each frame and sends the matching flag to biggerSize and the others to normalSize. Both
 * paths end in ScaleFlag, which restarts that flag's tween. Nothing is remembered between frames
 * apart from the scale each flag has reached.
 */
#include "menus/AnimateLanguageFlags.h"

#include <string>
#include <utility>

#include "engine/core/Data.h"
#include "engine/core/Tween.h"
#include "engine/interface/Button.h"
#include "engine/interface/Localization.h"

void AnimateLanguageFlags::Configure(engine::PropReader& r) { ReadFields(r); }

void AnimateLanguageFlags::LateUpdate() {
    const std::string& language = engine::Localization::Instance().CurrentLanguage();
    const std::pair<const char*, engine::Button*> flags[] = {{"English", buttonEN.Get()},
                                                             {"German", buttonDE.Get()},
                                                             {"French", buttonFR.Get()},
                                                             {"Ukrainian", buttonUA.Get()},
                                                             {"Russian", buttonRU.Get()}};
    // A language without a flag here returns before any tween is touched, so the flags keep the
    // sizes they have or are still gliding to.
    bool known = false;
    for (auto& [name, flag] : flags) known = known || language == name;
    if (!known) return;
    for (auto& [name, flag] : flags) {
        if (!flag) continue;
        if (language == name) ScaleFlagBigger(*flag);
        else ScaleFlagToNormal(*flag);
    }
}

void AnimateLanguageFlags::ScaleFlagBigger(engine::Button& flag) { ScaleFlag(flag, biggerSize); }
void AnimateLanguageFlags::ScaleFlagToNormal(engine::Button& flag) { ScaleFlag(flag, normalSize); }

// A new tween replaces the running one: killed without completing, it
// starts from the scale reached so far.
void AnimateLanguageFlags::ScaleFlag(engine::Button& flag, float size) {
    engine::Tweens().Kill(flag.Owner());
    engine::Tweens().Scale(flag.Owner(), {size, size, size}, 1).SetEase(engine::Ease::OutCubic).SetUnscaled();
}
