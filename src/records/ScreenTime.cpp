#include "records/ScreenTime.h"

#include <cmath>
#include <cstdio>

std::string ScreenTime(float seconds) {
    if (!std::isfinite(seconds)) return "0";
    // printf rounds the exact binary value to nearest, ties to even.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(seconds));
    std::string out(text);
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
    if (out == "-0") out = "0";
    return out;
}
