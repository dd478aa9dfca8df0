#include "platform/DetectPlatform.h"

#include "engine/Application.h"
#include "engine/Log.h"

void DetectPlatform::Awake() {
    if (engine::App().isMobile) {
        mobile = true;
        engine::Log::Info("mobile platform detected");
    } else {
        engine::Log::Info("PC platform detected");
    }
}
