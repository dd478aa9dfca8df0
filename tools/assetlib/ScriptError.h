#pragma once

#include <stdexcept>
#include <string>

namespace blockfall::tools {

// Bad data in a sprite or sound script. Carries the place it was found so the
// tools can print "file:line:col: message" and stop on that file.
class ScriptError : public std::runtime_error {
public:
    ScriptError(std::string fileName, int line, int column, const std::string& message);

    const std::string& FileName() const { return fileName; }
    int Line() const { return line; }
    int Column() const { return column; }
    const std::string& Message() const { return message; }

    // "file:line:col: message", the one line a tool prints for a bad file.
    std::string Describe() const;

private:
    std::string fileName;
    int line;
    int column;
    std::string message;
};

}  // namespace blockfall::tools
