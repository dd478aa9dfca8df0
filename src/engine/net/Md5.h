#pragma once
// The engine's name for the digest the best-time requests are signed with;
// it lives in common/, which the server links too.
#include "common/Md5.h"

namespace engine {

using common::Md5Hex;

}  // namespace engine
