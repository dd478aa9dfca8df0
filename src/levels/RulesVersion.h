#pragma once
// The version of the game's rules: raise it with any change to the
// simulation (physics, behaviours, tuning, timing, the frame) that can
// change how a recorded run plays out. Runs are stamped with it; a run of
// other rules is never shown as a ghost or accepted as proof, since it may
// no longer reproduce.
//
// 2: a Submit the interface used leaves the other bindings of its key or pad
//    button idle until released (pad A resuming from the pause is no punch).
//    A run of rules 1 still plays as it did with that off (RulesOfRunHold):
//    nothing else reached inside a run changed.
constexpr int RULES_VERSION = 2;
// The oldest rules a run may have and still be played (and shown, and proven).
constexpr int OLDEST_RULES_VERSION = 1;
// Whether a run of `rules` plays with the interface's holds (see above).
constexpr bool RulesOfRunHold(int rules) { return rules >= 2; }
