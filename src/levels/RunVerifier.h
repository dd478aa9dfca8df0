#pragma once
// Proves a run: plays it headless, on the same code path as the game, and
// tells whether it completes the level it claims in exactly the claimed
// time. What blockfall-verify (and through it the best-time server) runs.
//
// The verdict's codes, in the order they are checked:
//   bad-run        the text is not a replay
//   wrong-level    the run starts in another scene than level N
//   level-changed  its scene-hash is not the level file's now
//   rules-changed  no rules line, or other rules than this build's
//   other-build    stamped by an engine build whose physics library or
//                  float mode is not this one's (the run may play otherwise)
//   impossible-run a frame or a start no play of the game makes: a frame of
//                  no time or longer than a window's longest, more frames
//                  than a recording holds or than its time holds at
//                  MAX_FRAME_RATE, or clocks the engine never has
//   wrong-path     a frame's hero position (at=X,Y) is not where the hero
//                  is after it, or a run with positions lacks one where the
//                  game writes it: the ghost drawn from the run would lie
//   not-completed  the level is not won by the run's last frame: the hero
//                  died (the level reloaded), the run left the level, or
//                  it played longer than the limit
//   wrong-time     won, in another time than claimed
// Nothing here opens a window, an audio device, a connection or the
// per-user folder.
#include <string>

#include "common/RunField.h"

class RunVerifier {
public:
    // The run text read from outside, at most: what the best-time server takes.
    static constexpr size_t MAX_RUN_BYTES = common::RunField::MAX_TEXT_BYTES;
    // Game seconds a run may play by default.
    static constexpr double DEFAULT_MAX_SECONDS = 600;
    // Frames a second a run may average over its real time (its deltas
    // summed), and the frames it may have beyond that. A window frame has
    // no shortest length (vsync off, or refused by the driver, plays as
    // fast as the machine can), but even then each frame polls, updates and
    // draws the level: tens of microseconds at the least. The claimed time
    // is no bound: pauses and the level's assembly play frames it does not
    // count.
    static constexpr double MAX_FRAME_RATE = 20000;
    static constexpr double FRAME_RATE_SLACK = 60;

    struct Request {
        std::string run;
        int level = 0;
        std::string time;  // the claimed finish time, as TimeText writes it
        std::string dataDir, assetDir;
        double maxSeconds = DEFAULT_MAX_SECONDS;
    };
    struct Verdict {
        bool verified = false;
        std::string code;            // "" when verified, else one of the codes above
        std::string detail;          // a short reason for people; may be empty
        bool internalError = false;  // the check itself could not run
        // The one line blockfall-verify prints.
        std::string Line() const;
    };

    // Taken whole: the run's text moves on into the replay, held once.
    static Verdict Verify(Request request);
};
