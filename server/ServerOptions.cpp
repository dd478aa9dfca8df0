/*
 * Turns the argument list and an optional config file into one ServerOptions value, or into a
 * one-line error. One table gives each setting a name and a reader that checks the text and stores
 * it, and both sources go through that table. The command line is parsed once but walked twice:
 * the first walk rejects bad arguments and finds the config path, the second stores the values.
 * The file is applied between the two walks, which is what makes a flag win.
 */
#include "ServerOptions.h"

#include "TrustedProxies.h"

#include <boost/program_options.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace blockfall::server {

namespace {

namespace po = boost::program_options;

// Accepts the text only when the whole of it is one number within the bounds, both included. For
// an unsigned short, "80x" stops short of the end, "70000" overflows and "" or "-1" does not
// parse, so all of them return false and leave value untouched.
template <typename Number>
bool ReadNumber(const std::string& text, Number minimum, Number maximum, Number& value) {
    Number parsed{};
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (failure != std::errc() || end != text.data() + text.size() ||
        !(parsed >= minimum && parsed <= maximum)) {  // written so that NaN fails too
        return false;
    }
    value = parsed;
    return true;
}

bool ReadText(const std::string& text, std::string& value) {
    value = text;
    return !text.empty();
}

// A switch is given bare on the command line (its value is then "true") and
// as "require-run = true" or "= false" in the file.
bool ReadSwitch(const std::string& text, bool& value) {
    for (const char* yes : {"true", "yes", "on", "1"}) {
        if (text == yes) return value = true;
    }
    for (const char* no : {"false", "no", "off", "0"}) {
        if (text == no) return !(value = false);
    }
    return false;
}

// Every setting, as a flag "--NAME" and a file key "NAME". Value checks are
// ours rather than the library's lexical casts, which take " 5", "nan" or
// "5 " where a setting must not.
struct Setting {
    const char* name;
    // Returns false for a bad value, possibly after writing to options, so the caller must drop
    // that object rather than carry on with it.
    bool (*read)(const std::string& value, ServerOptions& options);
    // True when the flag takes no value on the command line. verify-fork reads the same words but
    // is no switch, so it needs "--verify-fork on" or "off".
    bool isSwitch = false;
    // Set for a repeatable setting: empties its list, so that the command
    // line's values replace the file's rather than add to them.
    void (*clear)(ServerOptions& options) = nullptr;
};

// Where the bounds are plain literals their type must be that of the field, since all three deduce
// Number: 1u for an unsigned, 1 for an int. The port and std::size_t rows name the type instead.
const Setting SETTINGS[] = {
    {"port", [](const std::string& v, ServerOptions& o) { return ReadNumber<unsigned short>(v, 0, 65535, o.port); }},
    {"bind", [](const std::string& v, ServerOptions& o) { return ReadText(v, o.bind); }},
    {"db", [](const std::string& v, ServerOptions& o) { return ReadText(v, o.database); }},
    {"secret-file", [](const std::string& v, ServerOptions& o) { return ReadText(v, o.secretFile); }},
    {"max-level", [](const std::string& v, ServerOptions& o) { return ReadNumber(v, 1, 1'000'000, o.maxLevel); }},
    {"threads", [](const std::string& v, ServerOptions& o) { return ReadNumber(v, 1u, 1024u, o.threads); }},
    {"verifier", [](const std::string& v, ServerOptions& o) { return ReadText(v, o.verifier); }},
    {"data", [](const std::string& v, ServerOptions& o) { return ReadText(v, o.dataDirectory); }},
    {"verify-workers", [](const std::string& v, ServerOptions& o) { return ReadNumber(v, 1u, 1024u, o.verifyWorkers); }},
    {"verify-queue", [](const std::string& v, ServerOptions& o) { return ReadNumber(v, 0u, 1'000'000u, o.verifyQueue); }},
    {"verify-per-client",
     [](const std::string& v, ServerOptions& o) { return ReadNumber(v, 1u, 1'000'000u, o.verifyPerClient); }},
    {"verify-timeout", [](const std::string& v, ServerOptions& o) { return ReadNumber(v, 1u, 3600u, o.verifySeconds); }},
    {"verify-memory", [](const std::string& v, ServerOptions& o) { return ReadNumber(v, 0u, 1'048'576u, o.verifyMemoryMiB); }},
    {"verify-fork", [](const std::string& v, ServerOptions& o) { return ReadSwitch(v, o.verifyFork); }},
    {"require-run", [](const std::string& v, ServerOptions& o) { return ReadSwitch(v, o.requireRun); }, true},
    {"log",
     [](const std::string& v, ServerOptions& o) {
         // Both fields are set each time so that a later value fully undoes an earlier one: "log =
         // off" in the file, then --log a.log, ends with logOff false and logFile "a.log".
         o.logOff = v == "off";
         o.logFile = o.logOff ? std::string() : v;
         return !v.empty();
     }},
    {"log-max-mb", [](const std::string& v, ServerOptions& o) { return ReadNumber(v, 0.001, 1'000'000.0, o.logMaxMegabytes); }},
    {"write-queue",
     [](const std::string& v, ServerOptions& o) { return ReadNumber<std::size_t>(v, 1, 10'000'000, o.writeQueue); }},
    {"max-connections",
     [](const std::string& v, ServerOptions& o) { return ReadNumber<std::size_t>(v, 1, 10'000'000, o.maxConnections); }},
    {"max-per-client",
     [](const std::string& v, ServerOptions& o) { return ReadNumber<std::size_t>(v, 1, 10'000'000, o.maxPerClient); }},
    {"head-timeout", [](const std::string& v, ServerOptions& o) { return ReadNumber(v, 0.01, 3600.0, o.headTimeoutSeconds); }},
    {"body-memory", [](const std::string& v, ServerOptions& o) { return ReadNumber(v, 1u, 1'048'576u, o.bodyMemoryMiB); }},
    {"trusted-proxy",
     [](const std::string& v, ServerOptions& o) {
         o.trustedProxies.push_back(v);
         return TrustedProxies::ParseAddress(v).has_value();
     },
     false, [](ServerOptions& o) { o.trustedProxies.clear(); }},
};

// Null for a name without a row, which includes help, version, check-config and config; Parse
// counts on that to pass over them.
const Setting* FindSetting(const std::string& name) {
    for (const Setting& setting : SETTINGS) {
        if (name == setting.name) return &setting;
    }
    return nullptr;
}

// Only the parsers use this description; nothing is stored through the library, so its own value
// checks and defaults never run. What matters here is whether a flag takes a value.
po::options_description SettingsDescription() {
    po::options_description description;
    for (const Setting& setting : SETTINGS) {
        if (setting.isSwitch) {
            description.add_options()(setting.name, po::bool_switch());
        } else {
            description.add_options()(setting.name, po::value<std::string>());
        }
    }
    return description;
}

// The number of each line of a config file that holds a "key = value", in
// file order: the library reports options in that order but not their
// lines. Its reader's rules (boost/program_options config_file.cpp): "#"
// to the end of the line is a comment, blank and [section] lines hold no
// option, and any other line without "=" is refused; badLine gets the
// number of the first such line (0: none).
std::vector<int> OptionLines(const std::string& text, int& badLine) {
    std::vector<int> lines;
    badLine = 0;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        const std::size_t first = line.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) continue;
        // Trimmed so that an indented section header is still recognised by its first and last
        // character; the line is not empty here, so front and back are valid.
        line = line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
        if (line.front() == '[' && line.back() == ']') continue;
        if (line.find('=') != std::string::npos) {
            lines.push_back(number);
        } else if (badLine == 0) {
            badLine = number;
        }
    }
    return lines;
}

bool ReadConfigFile(const std::string& path, ServerOptions& options, std::string& error) {
    std::error_code ignored;
    std::ifstream in(path, std::ios::binary);
    // Read whole because the text is gone through twice, once for line numbers and once by the
    // library.
    std::string text;
    if (in && !std::filesystem::is_directory(path, ignored)) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!in.is_open() || in.bad() || std::filesystem::is_directory(path, ignored)) {
        error = "cannot read config file " + path;
        return false;
    }
    int badLine = 0;
    const std::vector<int> lines = OptionLines(text, badLine);
    po::parsed_options parsed(nullptr);
    try {
        std::istringstream stream(text);
        // The last argument lets unknown keys through as unregistered options, so that the loop
        // below can report them with their line number.
        parsed = po::parse_config_file(stream, SettingsDescription(), true);
    } catch (const po::invalid_config_file_syntax&) {
        // The library's message quotes the line, which may hold a password.
        error = path + ":" + std::to_string(badLine) + ": not a KEY = VALUE line";
        return false;
    } catch (const po::error& failure) {
        error = path + ": " + failure.what();
        return false;
    }
    // The option at index i is paired with lines[i], as both lists follow the file's order. A key
    // may occur more than once: the last value wins, while trusted-proxy gathers them all.
    for (std::size_t i = 0; i < parsed.options.size(); ++i) {
        const po::option& option = parsed.options[i];
        const std::string where = path + ":" + (i < lines.size() ? std::to_string(lines[i]) : std::string("?")) + ": ";
        const Setting* setting = option.unregistered ? nullptr : FindSetting(option.string_key);
        if (!setting) {
            error = where + "unknown key " + option.string_key;
            return false;
        }
        if (option.value.size() != 1 || !setting->read(option.value.front(), options)) {
            error = where + "bad value for " + option.string_key;
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<ServerOptions> ServerOptions::Parse(const std::vector<std::string>& arguments, std::string& error) {
    po::options_description commandLine = SettingsDescription();
    // These four have no row in the table, so they are flags only: a "config" key inside the file
    // is unknown, and one file cannot name another.
    commandLine.add_options()("help,h", po::bool_switch())("version", po::bool_switch())("check-config", po::bool_switch())(
        "config", po::value<std::string>());
    po::parsed_options parsed(nullptr);
    try {
        // No guessing: "--por 1" is no --port, and an unknown flag stays
        // unknown (reported below in our own words).
        const int style = po::command_line_style::unix_style & ~po::command_line_style::allow_guessing;
        parsed = po::command_line_parser(arguments).options(commandLine).style(style).allow_unregistered().run();
    } catch (const po::error& failure) {
        error = failure.what();
        return std::nullopt;
    }

    ServerOptions options;
    for (const po::option& option : parsed.options) {
        if (option.position_key >= 0) {
            error = "unexpected argument " + option.value.front();
            return std::nullopt;
        }
        if (option.unregistered) {
            // Cut at the equals sign so that the value stays out of the message: "--pot=80" is
            // reported as "--pot".
            const std::string& flag = option.original_tokens.front();
            error = "unknown option " + flag.substr(0, flag.find('='));
            return std::nullopt;
        }
        if (option.string_key == "help") options.help = true;
        if (option.string_key == "version") options.version = true;
        if (option.string_key == "check-config") options.checkConfig = true;
        if (option.string_key == "config") options.configFile = option.value.front();
    }
    // Leaves before the file is opened and before values are checked, so --help works beside a
    // broken config file or a bad port.
    if (options.help || options.version) return options;
    if (!options.configFile.empty() && !ReadConfigFile(options.configFile, options, error)) return std::nullopt;
    // Lists already emptied in this walk. With A and B in the file and C and D as flags, C clears
    // the list and D is added to it, leaving C and D.
    std::vector<const Setting*> cleared;
    for (const po::option& option : parsed.options) {
        const Setting* setting = FindSetting(option.string_key);
        if (!setting) continue;
        if (setting->clear && std::find(cleared.begin(), cleared.end(), setting) == cleared.end()) {
            setting->clear(options);
            cleared.push_back(setting);
        }
        // A bare switch brings no value, so front() must not be called for it.
        const std::string value = setting->isSwitch ? "true" : option.value.front();
        if (!setting->read(value, options)) {
            error = "bad value for --" + option.string_key;
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace blockfall::server
