#include "GameModules.h"
#include "engine/SceneManager.h"


void RegisterRecordsModule() {

}
