/*
 * Converts times between float seconds and text, using from_chars and to_chars so that the locale
 * plays no part. Strict parsing writes the parsed value out again and compares the texts. The
 * reply format looks for the fewest digits that read back as the same float, then lays them out by
 * hand without an exponent.
 */
#include "common/TimeText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace common {

namespace {

constexpr std::size_t MAX_TIME_TEXT = 32;
constexpr int MAX_SIGNIFICANT_DIGITS = 7;

bool IsTimeCharacter(char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

}  // namespace

std::optional<float> TimeText::Parse(std::string_view text) {
    if (text.empty() || text.size() > MAX_TIME_TEXT) return std::nullopt;
    // from_chars alone would also take "inf", "nan" and a leading "-".
    if (!(text.front() >= '0' && text.front() <= '9') && text.front() != '.') return std::nullopt;
    for (char c : text) {
        if (!IsTimeCharacter(c)) return std::nullopt;
    }
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses text such as "1+2", which has only permitted characters but parses as 1
    // and stops at the "+". An overflow such as "1e99" sets the error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value) || !(value > 0.0f)) return std::nullopt;
    return value;
}

std::optional<float> TimeText::ParseWire(std::string_view text) {
    const auto value = Parse(text);
    // "0.50" parses to 0.5, whose wire text is "0.5", so it is refused.
    if (!value || WireText(*value) != text) return std::nullopt;
    return value;
}

std::string TimeText::WireText(float seconds) {
    char text[MAX_TIME_TEXT];
    const auto result = std::to_chars(text, text + sizeof text, seconds, std::chars_format::general, MAX_SIGNIFICANT_DIGITS);
    std::string out(text, result.ptr);
    for (char& c : out) {
        if (c == 'e') c = 'E';
    }
    return out;
}

std::string TimeText::Format(float seconds) {
    if (!std::isfinite(seconds)) return "0";
    // to_chars and from_chars rather than snprintf and strtof: every find
    // with a record formats its time, and these are several times faster.
    char scientific[32];
    std::size_t length = 0;
    // Some floats need more than seven digits to read back exactly; for those the loop runs out
    // and the seven-digit text stays.
    for (int digits = 1; digits <= MAX_SIGNIFICANT_DIGITS; ++digits) {
        // The precision counts digits after the point, hence one less than the significant digits.
        const auto written = std::to_chars(scientific, scientific + sizeof scientific, static_cast<double>(seconds),
                                           std::chars_format::scientific, digits - 1);
        length = static_cast<std::size_t>(written.ptr - scientific);
        float back = 0.0f;
        std::from_chars(scientific, scientific + length, back);
        if (back == seconds) break;
    }

    // scientific is "[-]d.dddde[+-]XX": take the digits and the exponent apart.
    std::string_view view(scientific, length);
    const bool negative = !view.empty() && view.front() == '-';
    if (negative) view.remove_prefix(1);
    const std::size_t exponentAt = view.find('e');
    std::string mantissa;
    for (char c : view.substr(0, exponentAt)) {
        if (c != '.') mantissa.push_back(c);
    }
    // atoi takes the sign and leading zero as written: "+01" gives 1, "-05" gives -5.
    int exponent = std::atoi(std::string(view.substr(exponentAt + 1)).c_str());
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    if (mantissa == "0") exponent = 0;

    std::string fixed = negative ? "-" : "";
    if (exponent >= 0) {
        // 12.5 arrives as "1.25e+01": mantissa "125", exponent 1, so two integer digits and
        // "12.5".
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (mantissa.size() <= integerDigits) {
            fixed += mantissa;
            // Zeros fill the places the mantissa lacks: "1e+01" has one digit for two places and
            // becomes "10".
            fixed.append(integerDigits - mantissa.size(), '0');
        } else {
            fixed += mantissa.substr(0, integerDigits);
            fixed += '.';
            fixed += mantissa.substr(integerDigits);
        }
    } else {
        fixed += "0.";
        // For "1e-05" the exponent -5 gives four zeros before the mantissa, so "0.00001".
        fixed.append(static_cast<std::size_t>(-exponent - 1), '0');
        fixed += mantissa;
    }
    return fixed;
}

}  // namespace common
