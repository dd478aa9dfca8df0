#pragma once
// The version of the game's rules: raise it with any change to the
// simulation (physics, behaviours, tuning, timing, the frame) that can
// change how a recorded run plays out. Runs are stamped with it; a run of
// rules outside OLDEST_RULES_VERSION..RULES_VERSION is never shown as a
// ghost or accepted as proof, since it may no longer reproduce. A run of
// older rules inside that range plays by its own rules (switches below).
// What the verifier refuses without playing differently (frames or starts no
// play makes, a path the run did not take) needs no raise: every run the
// game records still plays and proves as before. Nor does a change of the
// physics library or the float model: runs carry those on their engine line
// (engine/physics/PhysicsBuild.h), and a verifier refuses another build's.
//
// 2: a Submit the interface used leaves the other bindings of its key or pad
//    button idle until released (pad A resuming from the pause is no punch),
//    and keys and pads steer and punch beside the touch controls. A run of
//    rules 1 plays with both off (RulesOfRunHold, RulesOfInputBesideTouch):
//    nothing else reached inside a run changed.
// 3: a direction already held when a modal panel opens (walking into the
//    pause) steps through nothing in it until released or changed. A run of
//    older rules plays with the panel repeating it (RulesOfHeldIntoPanel).
constexpr int RULES_VERSION = 3;
// The oldest rules a run may have and still be played (and shown, and proven).
constexpr int OLDEST_RULES_VERSION = 1;
// Whether a run of `rules` plays with the interface's holds (see above).
constexpr bool RulesOfRunHold(int rules) { return rules >= 2; }
// Whether a run of `rules` reads keys and pads beside the touch controls.
constexpr bool RulesOfInputBesideTouch(int rules) { return rules >= 2; }
// Whether a run of `rules` keeps a direction held into an opening panel idle.
constexpr bool RulesOfHeldIntoPanel(int rules) { return rules >= 3; }
