#include "hazards/SwitchBlock.h"
