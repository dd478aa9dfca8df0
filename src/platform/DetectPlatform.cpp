/*
 * Copies the engine's mobile flag when created and logs the result, leaving mobile false on other
 * platforms.
 */
#include "platform/DetectPlatform.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"

void DetectPlatform::Awake() {
    if (engine::App().isMobile) {
        mobile = true;
        engine::Log::Info("mobile platform detected");
    } else {
        engine::Log::Info("PC platform detected");
    }
}
