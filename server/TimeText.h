#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace blockfall::server {

// Times in seconds as they travel: the client sends single-precision values
// with at most seven significant digits.
class TimeText {
public:
    // A finite number above 0 in plain decimal ("12.5") or with an exponent
    // ("1.234568E+07"), nothing around it; no value otherwise.
    static std::optional<float> Parse(std::string_view text);

    // The shortest text of at most seven significant digits that reads back
    // as the same float, always in fixed notation ("12.5", "10", "0.00001").
    // NOTE: never an exponent, because the client unescapes replies ("+"
    // would turn into a space) and splits table rows at "-".
    static std::string Format(float seconds);
};

} // namespace blockfall::server
