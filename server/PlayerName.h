#pragma once

#include <string>
#include <string_view>

#include "common/NameText.h"

namespace blockfall::server {

// Holder names: stored exactly as the player typed them (UTF-8).
class PlayerName {
public:
    static constexpr std::size_t MAX_CODE_POINTS = common::MAX_NAME_CODE_POINTS;

    // The shared name rule (common::NameFault): valid UTF-8, 1 to
    // MAX_CODE_POINTS code points, no control or bidirectional control
    // characters, something visible. On failure, reason says why (for the
    // log; it never holds the name).
    static bool IsValid(std::string_view name, const char*& reason);

    // The name as it goes into a find or table reply, URL-escaped so that it
    // survives the client unescaping the whole reply.
    static std::string ForReply(std::string_view name);
};

}  // namespace blockfall::server
