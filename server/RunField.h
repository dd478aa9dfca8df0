#pragma once
// The run field under the server's own name, for the verifier's pool.
#include "common/RunField.h"

namespace blockfall::server {

using common::RunField;

}  // namespace blockfall::server
