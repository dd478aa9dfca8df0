#include "ServerOptions.h"

#include "TrustedProxies.h"

#include <charconv>

namespace blockfall::server {

namespace {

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

}  // namespace

std::optional<ServerOptions> ServerOptions::Parse(const std::vector<std::string>& arguments, std::string& error) {
    ServerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string flag = arguments[i];
        std::optional<std::string> value;
        if (const std::size_t equals = flag.find('='); flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = flag.substr(equals + 1);
            flag.resize(equals);
        }
        if (flag == "--help" || flag == "-h") {
            options.help = true;
            continue;
        }
        if (flag == "--require-run" && !value) {
            options.requireRun = true;
            continue;
        }
        if (flag.rfind("--", 0) != 0) {
            error = "unexpected argument " + flag;
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                error = flag + " needs a value";
                return std::nullopt;
            }
            value = arguments[++i];
        }
        bool good = true;
        if (flag == "--port") {
            good = ReadNumber<unsigned short>(*value, 0, 65535, options.port);
        } else if (flag == "--bind") {
            options.bind = *value;
            good = !value->empty();
        } else if (flag == "--db") {
            options.database = *value;
            good = !value->empty();
        } else if (flag == "--secret-file") {
            options.secretFile = *value;
            good = !value->empty();
        } else if (flag == "--max-level") {
            good = ReadNumber(*value, 1, 1'000'000, options.maxLevel);
        } else if (flag == "--threads") {
            good = ReadNumber(*value, 1u, 1024u, options.threads);
        } else if (flag == "--verifier") {
            options.verifier = *value;
            good = !value->empty();
        } else if (flag == "--data") {
            options.dataDirectory = *value;
            good = !value->empty();
        } else if (flag == "--verify-workers") {
            good = ReadNumber(*value, 1u, 1024u, options.verifyWorkers);
        } else if (flag == "--verify-queue") {
            good = ReadNumber(*value, 0u, 1'000'000u, options.verifyQueue);
        } else if (flag == "--verify-per-client") {
            good = ReadNumber(*value, 1u, 1'000'000u, options.verifyPerClient);
        } else if (flag == "--verify-timeout") {
            good = ReadNumber(*value, 1u, 3600u, options.verifySeconds);
        } else if (flag == "--verify-memory") {
            good = ReadNumber(*value, 0u, 1'048'576u, options.verifyMemoryMiB);
        } else if (flag == "--log") {
            options.logOff = *value == "off";
            options.logFile = options.logOff ? std::string() : *value;
            good = !value->empty();
        } else if (flag == "--log-max-mb") {
            good = ReadNumber(*value, 0.001, 1'000'000.0, options.logMaxMegabytes);
        } else if (flag == "--write-queue") {
            good = ReadNumber<std::size_t>(*value, 1, 10'000'000, options.writeQueue);
        } else if (flag == "--max-connections") {
            good = ReadNumber<std::size_t>(*value, 1, 10'000'000, options.maxConnections);
        } else if (flag == "--max-per-client") {
            good = ReadNumber<std::size_t>(*value, 1, 10'000'000, options.maxPerClient);
        } else if (flag == "--head-timeout") {
            good = ReadNumber(*value, 0.01, 3600.0, options.headTimeoutSeconds);
        } else if (flag == "--body-memory") {
            good = ReadNumber(*value, 1u, 1'048'576u, options.bodyMemoryMiB);
        } else if (flag == "--trusted-proxy") {
            options.trustedProxies.push_back(*value);
            good = TrustedProxies::ParseAddress(*value).has_value();
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
        if (!good) {
            // The value of --db may be a URL with a password: do not echo it.
            error = "bad value for " + flag;
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace blockfall::server
