#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace blockfall::tools {

// One word of a script line and the 1-based column where it starts.
struct Token {
    std::string text;
    int column = 0;
};

// Walks a text script line by line, splitting lines into words and turning
// bad words into ScriptErrors that point at the word's line and column.
// Blank lines and lines whose first non-blank character is '#' are skipped.
class ScriptReader {
public:
    ScriptReader(std::string fileName, std::string_view text);

    // Moves to the next line that is neither blank nor a comment. False at the end.
    bool NextLine();

    // Words of the current line. With trailingComments, a word starting with
    // '#' ends the line (sound scripts; sprite scripts use '#' for colours).
    const std::vector<Token>& Tokens() const { return tokens; }
    const std::string& Raw() const { return raw; }
    int LineNumber() const { return lineNumber; }
    const std::string& FileName() const { return fileName; }

    // Column just past the last word: where a missing word "would be".
    int EndColumn() const;

    void SetTrailingComments(bool enabled) { trailingComments = enabled; }

    [[noreturn]] void Fail(int column, const std::string& message) const;
    [[noreturn]] void Fail(const Token& token, const std::string& message) const;

    double Number(const Token& token) const;
    int Integer(const Token& token) const;
    // Word at index, or an error "missing <what>" at the end of the line.
    const Token& Word(size_t index, const std::string& what) const;
    // Errors when the line has words past index (exclusive).
    void ExpectNoMoreThan(size_t count) const;

private:
    void Split();

    std::string fileName;
    std::vector<std::string> lines;
    size_t nextIndex = 0;
    int lineNumber = 0;
    std::string raw;
    std::vector<Token> tokens;
    bool trailingComments = false;
};

}  // namespace blockfall::tools
