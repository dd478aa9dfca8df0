/*
 * Checks a level ID against the build list by index and name together, and finds the end of the
 * unbroken run from level 1.
 */
#include "menus/BuiltLevels.h"

#include <string>

#include "engine/core/SceneManager.h"

namespace menus {

bool LevelIsBuilt(int levelID) {
    return levelID >= 1 && levelID < engine::Scenes().SceneCount() &&
           engine::Scenes().NameOf(levelID) == "Level " + std::to_string(levelID);
}

int LastBuiltLevel() {
    int last = 0;
    while (LevelIsBuilt(last + 1)) ++last;
    return last;
}

}  // namespace menus
