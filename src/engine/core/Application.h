#pragma once
// Facts about the running application the game may ask for.
#include <string>

namespace engine {

// The build's version: the project version, "+" and the short git commit
// when built from a checkout ("0.1.0+1a2b3c4"). Generated at build time.
const char* BuildVersion();

struct Application {
    std::string platform = "Linux";  // "Android" on Android builds
    bool isMobile = false;
    // Touch controls are shown: the device has a touch screen, or the run
    // was started with --touch.
    bool touchControls = false;
    // Keys and pads act beside the touch controls (the stick leads while it
    // is pushed). Off only to play runs made when they did not.
    bool inputBesideTouch = true;
    std::string version = BuildVersion();
    std::string productName = "Blockfall";
    int targetFrameRate = 60;
    int vSyncCount = 1;
    bool quitRequested = false;
    int exitStatus = 0;  // of the process, once the run ends

    bool IsAndroid() const { return platform == "Android"; }
    void Quit(int status = 0) {
        quitRequested = true;
        exitStatus = status;
    }
    // Opens a link with the system's browser or mail program.
    void OpenURL(const std::string& url);
    int RefreshRate() const;
    void SetVSync(int count);
    void ShowCursor(bool visible);
    bool CursorVisible() const;
};

// The application facts of the running engine.
Application& App();

}  // namespace engine
