/*
 * Cuts a script into lines up front, then NextLine steps to the next line that has content and
 * splits it into tokens. Word, Number, Integer and ExpectNoMoreThan check those tokens, and bad
 * input leaves through Fail as a ScriptError carrying the current line. A reference from Word is
 * valid until NextLine is called again, because that refills tokens.
 */
#include "ScriptReader.h"

#include "ScriptError.h"

#include <charconv>
#include <cmath>

namespace blockfall::tools {

ScriptReader::ScriptReader(std::string fileName_, std::string_view text) : fileName(std::move(fileName_)) {
    size_t start = 0;
    // The <= gives empty text one empty line; after the last line start is size + 1 and the loop
    // ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
}

bool ScriptReader::NextLine() {
    while (nextIndex < lines.size()) {
        raw = lines[nextIndex++];
        // nextIndex has already moved on, so it equals the 1-based number of the line just taken.
        lineNumber = static_cast<int>(nextIndex);
        size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') {
            continue;
        }
        Split();
        if (!tokens.empty()) {
            return true;
        }
    }
    // lineNumber is left alone, so an error raised after the end still names the last line.
    tokens.clear();
    raw.clear();
    return false;
}

void ScriptReader::Split() {
    tokens.clear();
    size_t i = 0;
    while (i < raw.size()) {
        while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) {
            ++i;
        }
        if (i >= raw.size()) {
            break;
        }
        // A # counts as a comment at the start of a token; inside one, as in a#b, it is ordinary
        // text.
        if (trailingComments && raw[i] == '#') {
            break;
        }
        size_t start = i;
        while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t') {
            ++i;
        }
        tokens.push_back(Token{raw.substr(start, i - start), static_cast<int>(start) + 1});
    }
}

int ScriptReader::EndColumn() const {
    if (tokens.empty()) {
        return 1;
    }
    const Token& last = tokens.back();
    // Where a further word would start after one space: a last token ab at column 5 gives 8.
    return last.column + static_cast<int>(last.text.size()) + 1;
}

void ScriptReader::Fail(int column, const std::string& message) const {
    throw ScriptError(fileName, lineNumber, column, message);
}

void ScriptReader::Fail(const Token& token, const std::string& message) const { Fail(token.column, message); }

double ScriptReader::Number(const Token& token) const {
    double value = 0.0;
    const char* begin = token.text.data();
    const char* end = begin + token.text.size();
    // from_chars does not accept a leading plus, so it is skipped here; Integer rejects one.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The ptr check refuses leftovers such as 12px, and isfinite refuses inf and nan, which
    // from_chars accepts.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        Fail(token, "expected a number, got '" + token.text + "'");
    }
    return value;
}

int ScriptReader::Integer(const Token& token) const {
    int value = 0;
    const char* begin = token.text.data();
    const char* end = begin + token.text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) {
        Fail(token, "expected a whole number, got '" + token.text + "'");
    }
    return value;
}

const Token& ScriptReader::Word(size_t index, const std::string& what) const {
    if (index >= tokens.size()) {
        Fail(EndColumn(), "missing " + what);
    }
    return tokens[index];
}

void ScriptReader::ExpectNoMoreThan(size_t count) const {
    if (tokens.size() > count) {
        // Points at the first surplus token.
        Fail(tokens[count], "unexpected '" + tokens[count].text + "'");
    }
}

}  // namespace blockfall::tools
