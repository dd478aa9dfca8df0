/*
 * Each awaitable, on suspension, writes into the coroutine's promise what it waits for and the
 * current frame number, so whoever resumes routines can check it there.
 */
#include "engine/core/Routine.h"

#include "engine/core/Time.h"

namespace engine {

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    const Time& t = CurrentTime();
    h.promise().wait = {WaitState::Kind::Scaled, t.time + seconds, t.frameCount, {}};
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    const Time& t = CurrentTime();
    // The unscaled clock advances even at timeScale 0, so this wait still runs out then: 2 seconds
    // begun at 10 end at 12.
    h.promise().wait = {WaitState::Kind::Unscaled, t.unscaledTime + seconds, t.frameCount, {}};
}

void NextFrame::await_suspend(Routine::Handle h) const {
    h.promise().wait = {WaitState::Kind::Frame, 0, CurrentTime().frameCount, {}};
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    h.promise().wait = {WaitState::Kind::Until, 0, CurrentTime().frameCount, condition};
}

}  // namespace engine
