#pragma once
// The version of the game's rules: raise it with any change to the
// simulation (physics, behaviours, tuning, timing, the frame) that can
// change how a recorded run plays out. Runs are stamped with it; a run of
// other rules is never shown as a ghost or accepted as proof, since it may
// no longer reproduce.
constexpr int RULES_VERSION = 1;
