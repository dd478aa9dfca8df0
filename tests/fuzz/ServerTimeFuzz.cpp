// Times on the wire: any text is a finite time above 0 or refused, and the
// server's own text of a time is a time the game reads, which the server
// writes the same way again.
#include <charconv>
#include <cmath>

#include "FuzzText.h"
#include "common/TimeText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A submitted time is taken only as the game's own text of its value.
    if (auto wire = common::TimeText::ParseWire(fuzz::Text(data, size))) {
        FUZZ_CHECK(common::TimeText::WireText(*wire) == fuzz::Text(data, size),
                   "an accepted submitted time is the game's text of its value");
    }
    auto time = common::TimeText::Parse(fuzz::Text(data, size));
    if (!time) return 0;
    FUZZ_CHECK(std::isfinite(*time) && *time > 0, "a time is finite and above 0");
    const std::string text = common::TimeText::Format(*time);
    // The game reads reply times with from_chars.
    float shown = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), shown);
    FUZZ_CHECK(ec == std::errc() && end == text.data() + text.size(), "a formatted time is a number");
    FUZZ_CHECK(std::isfinite(shown) && shown > 0, "a formatted time is a time");
    FUZZ_CHECK(common::TimeText::Format(shown) == text, "a formatted time formats the same again");
    return 0;
}
