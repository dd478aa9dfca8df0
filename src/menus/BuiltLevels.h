#pragma once
// Which level IDs have a scene in the build list: level N is build index N
// named "Level N". Levels the menus name beyond them (up to 50) are not
// built yet; they stay locked and continue never lands on them.
namespace menus {

bool LevelIsBuilt(int levelID);
// The highest built level ID (0 when none is built).
int LastBuiltLevel();

}  // namespace menus
