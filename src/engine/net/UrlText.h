#pragma once
// The engine's names for the best-time protocol's URL escaping; it lives in
// common/, which the server links too, so both sides escape alike.
#include "common/UrlText.h"

namespace engine {

using common::FormEncode;
using common::FormFieldList;
using common::ParseForm;
using common::UrlEscape;
using common::UrlUnescape;
using common::UrlUnescapeStrict;

}  // namespace engine
