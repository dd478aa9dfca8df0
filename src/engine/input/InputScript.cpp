/*
 * Turns text lines of a duration and an InputFrame line into consecutive steps, each storing its
 * input and the running time at which it ends.
 */
#include "engine/input/InputScript.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace engine {

bool InputScript::Parse(const std::string& text, const std::string& origin, InputScript& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    double at = 0;
    InputScript script;
    while (std::getline(in, line)) {
        ++lineNo;
        // Cut before the blank test, so a line holding only a comment is skipped yet still counts
        // in lineNo.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos) continue;
        line = line.substr(start);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
        size_t space = line.find_first_of(" \t");
        std::string secondsText = line.substr(0, space);
        double seconds = 0;
        auto parsed = std::from_chars(secondsText.data(), secondsText.data() + secondsText.size(), seconds);
        Step step;
        std::string problem;
        // The negated comparisons also reject NaN, which from_chars accepts as "nan"; the pointer
        // check rejects trailing characters, as in "1.5s".
        if (parsed.ec != std::errc() || parsed.ptr != secondsText.data() + secondsText.size() || !(seconds > 0) ||
            !(seconds <= MAX_STEP_SECONDS))
            problem = "expected seconds above 0 and at most " + std::to_string(int(MAX_STEP_SECONDS));
        else if (!InputFrame::FromLine(space == std::string::npos ? "" : line.substr(space + 1), step.input, problem))
            problem = problem.empty() ? "bad input" : problem;
        if (!problem.empty()) {
            error = origin + ":" + std::to_string(lineNo) + ":1: bad step: " + problem;
            return false;
        }
        // Durations of 0.5 and 0.25 give until values of 0.5 and 0.75.
        at += seconds;
        step.until = at;
        script.steps.push_back(std::move(step));
    }
    // Assigned only after the last line parses, so a failure leaves the caller's script untouched.
    out = std::move(script);
    return true;
}

}  // namespace engine
