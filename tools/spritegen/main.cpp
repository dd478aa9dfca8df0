// spritegen: turns text pixel-art scripts (data/sprites/*.sprite) into one
// PNG per picture. Usage: spritegen --out DIR FILE...
//                          spritegen --check FILE...
// --check reads every file and reports picture names made twice, also
// across files (the build draws each file on its own), writing nothing.
// Pictures whose names start with '_' are parts for `stamp` and are not written.
// A bad file prints one "file:line:col: message" line; the exit status is 1
// if any file was bad, and its pictures are not written.

#include "PngWriter.h"
#include "SpriteParser.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace blockfall::tools;

int main(int argc, char** argv) {
    std::string outDir;
    bool checkOnly = false;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (arg == "--check") {
            checkOnly = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "spritegen: unknown option '" << arg << "'\n";
            return 2;
        } else {
            inputs.push_back(arg);
        }
    }
    if ((outDir.empty() && !checkOnly) || inputs.empty()) {
        std::cerr << "usage: spritegen --out DIR FILE... | spritegen --check FILE...\n";
        return 2;
    }
    std::error_code ec;
    if (!checkOnly) {
        std::filesystem::create_directories(outDir, ec);
    }
    if (ec) {
        std::cerr << "spritegen: cannot create '" << outDir << "': " << ec.message() << "\n";
        return 1;
    }

    bool failed = false;
    std::map<std::string, std::string> madeBy;  // picture name -> "file:line"
    for (const std::string& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::cerr << input << ":1:1: cannot read file\n";
            failed = true;
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        SpriteParseResult result = SpriteParser::Parse(input, text.str());
        if (result.error) {
            std::cerr << result.error->Describe() << "\n";
            failed = true;
            continue;
        }
        bool clash = false;
        for (const Picture& picture : result.pictures) {
            if (picture.name.front() == '_') {
                continue;  // parts belong to their own file
            }
            std::string here = input + ":" + std::to_string(picture.line);
            auto [it, inserted] = madeBy.emplace(picture.name, here);
            if (!inserted) {
                std::cerr << here << ":1: picture '" << picture.name << "' is also made by " << it->second << "\n";
                clash = true;
                break;
            }
        }
        if (clash) {
            failed = true;
            continue;
        }
        if (checkOnly) {
            continue;
        }
        for (const Picture& picture : result.pictures) {
            if (picture.name.front() == '_') {
                continue;
            }
            std::string path = outDir + "/" + picture.name + ".png";
            std::string error;
            if (!PngWriter::Write(picture.image, path, error)) {
                std::cerr << input << ":" << picture.line << ":1: cannot write '" << path << "': " << error << "\n";
                failed = true;
            }
        }
    }
    return failed ? 1 : 0;
}
