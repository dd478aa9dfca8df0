/*
 * On mobile devices, derives the frame-rate target from the screen when created.
 */
#include "platform/PlatformSettings.h"

#include "engine/core/Application.h"

int PlatformSettings::TargetFrameRateFor(int refreshRate) {
    // 90 Hz gives 90; 120 and 144 Hz give 60.
    return refreshRate < HIGH_REFRESH_RATE ? refreshRate : HIGH_REFRESH_TARGET;
}

void PlatformSettings::Awake() {
    engine::Application& app = engine::App();
    if (!app.isMobile) return;
    app.targetFrameRate = TargetFrameRateFor(app.RefreshRate());
    app.SetVSync(0);
}
