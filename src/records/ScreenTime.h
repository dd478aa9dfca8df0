#pragma once
// Times as the player reads them: seconds rounded to two decimals, ties to
// even, in the shortest form ("12.35", "7.5", "10"); the unit "s" is added
// by the caller or by the translated text around it.
#include <string>

// Rounds the float's exact value, so 0.125 gives "0.12" and 12.345f (stored
// slightly above 12.345) gives "12.35".
std::string ScreenTime(float seconds);
