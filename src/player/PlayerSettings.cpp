/*
 * Reads the stored highlight number as a flag: any nonzero value means on.
 */
#include "player/PlayerSettings.h"

#include "records/PlayerPrefsController.h"

bool PlayerSettings::GetHighLightBlocks() const { return PlayerPrefsController::GetToggleHighlight() != 0; }
