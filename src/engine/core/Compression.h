#pragma once
// The engine's names for how a run travels in a form field; they live in
// common/, which the server links too.
#include "common/Compression.h"

namespace engine {

using common::Base64Decode;
using common::Base64Encode;
using common::ZlibCompress;
using common::ZlibDecompress;

}  // namespace engine
