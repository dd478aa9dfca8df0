/*
 * Starts a countdown on the first still frame and cancels it on movement. The class and the
 * waiting routine share one flag, so a cancelled routine still wakes but then does nothing.
 */
#include "platform/CursorVisibility.h"

#include "engine/core/Application.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

void CursorVisibility::Configure(engine::PropReader& r) { ReadFields(r); }

void CursorVisibility::Update() {
    if (engine::App().isMobile) return;
    bool moved = engine::Input().GetMouseAxis("Mouse X") != 0 || engine::Input().GetMouseAxis("Mouse Y") != 0;
    if (moved) {
        if (!co_HideCursor) return;
        *co_HideCursor = true;
        // Dropping the handle lets the next still frame start a new countdown with its own flag;
        // the old routine keeps its copy alive.
        co_HideCursor.reset();
        engine::App().ShowCursor(true);
    } else if (!co_HideCursor) {
        co_HideCursor = std::make_shared<bool>(false);
        StartRoutine(CoHideCursor(co_HideCursor));
    }
}

engine::Routine CursorVisibility::CoHideCursor(std::shared_ptr<bool> stopped) {
    co_await engine::WaitForSeconds{static_cast<float>(secondsToHide)};
    if (!*stopped) engine::App().ShowCursor(false);
}
