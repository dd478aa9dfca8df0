#pragma once

#include <string>
#include <string_view>

namespace blockfall::server {

// What a run's player did, apart from where the run says it began and
// where the hero went: its frame lines (delta and input) without their
// " at=X,Y", and the before, window, focus, touch and unfocused lines, in
// order. The stamp lines (scene, seed, scene-hash, rules, clock, end) are
// left out, so a copy cannot be told apart by restamping it. Two runs with
// the same inputs are one play, whoever sends it.
class RunInputs {
public:
    // The inputs in one form whatever the spelling the reader takes alike:
    // line breaks, blanks, the order of a frame's fields and the digits of
    // its delta time. One line each, ended by a line break.
    static std::string Canonical(std::string_view runText);

    // 32 lowercase hex digits: the MD5 of Canonical.
    static std::string Digest(std::string_view runText);
};

}  // namespace blockfall::server
