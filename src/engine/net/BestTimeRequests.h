#pragma once
// The engine's names for the best-time requests' targets and form fields;
// they live in common/, which the server links too, so the two cannot drift.
#include "common/BestTimeRequests.h"

namespace engine {

using common::ADD_TIME_TARGET;
using common::FIND_TIME_TARGET;
using common::READ_TIME_TARGET;
using common::REPLACE_TIME_TARGET;

using common::HASH_FIELD;
using common::LEVEL_FIELD;
using common::NAME_FIELD;
using common::TIME_FIELD;

}  // namespace engine
