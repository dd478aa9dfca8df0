#pragma once
// The engine's name for the holder-name rule; it lives in common/, which
// the server links too, so the game offers only names the server takes.
#include "common/NameText.h"

namespace engine {

using common::NameFault;

}  // namespace engine
