#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

// Times in seconds as they travel: the client sends single-precision values
// with at most seven significant digits.
class TimeText {
public:
    // A finite number above 0 in plain decimal ("12.5") or with an exponent
    // ("1.234568E+07"), nothing around it; no value otherwise.
    static std::optional<float> Parse(std::string_view text);

    // Parse, and only for the text the game itself writes for that value
    // (WireText): "0.5", "12.34568", "1.234568E+07", never ".5", "+5",
    // "5e0", "05" or "0.50". Anything else is a forged or hand-made time.
    static std::optional<float> ParseWire(std::string_view text);

    // The game's own text of a time: the general format with at most seven
    // significant digits, an upper-case exponent where that format takes one
    // ("12.5", "10", "1E-05").
    static std::string WireText(float seconds);

    // The shortest text of at most seven significant digits that reads back
    // as the same float, always in fixed notation ("12.5", "10", "0.00001").
    // NOTE: never an exponent, because the client unescapes replies ("+"
    // would turn into a space) and splits table rows at "-".
    static std::string Format(float seconds);
};

}  // namespace common
