// blockfall-server: the best-time server the game's records talk to.
#include "BestTimeService.h"
#include "BodyBudget.h"
#include "BuildVersion.h"
#include "HttpServer.h"
#include "RecordDigest.h"
#include "RecordStore.h"
#include "ServerLog.h"
#include "ServerOptions.h"
#include "SharedSecret.h"
#include "TrustedProxies.h"
#include "VerificationPool.h"
#include "levels/RulesVersion.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace blockfall::server;

namespace {

VerificationPool::Options VerifierOptions(const ServerOptions& options) {
    VerificationPool::Options verify;
    verify.program = options.verifier;
    if (verify.program.empty()) {
        std::error_code error;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        verify.program = (error ? std::filesystem::path(".") : self.parent_path()) / "blockfall-verify";
    }
    verify.dataDirectory = options.dataDirectory;
    verify.workers = options.verifyWorkers != 0 ? options.verifyWorkers : std::max(1u, std::thread::hardware_concurrency() / 2);
    verify.maxQueued = options.verifyQueue;
    verify.timeout = std::chrono::seconds(options.verifySeconds);
    verify.memoryBytes = std::size_t{options.verifyMemoryMiB} << 20;
    verify.forkServer = options.verifyFork;
    return verify;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = ServerOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "blockfall-server: %s\n%s", error.c_str(), ServerOptions::USAGE);
        return 2;
    }
    if (options->help) {
        std::fputs(ServerOptions::USAGE, stdout);
        return 0;
    }
    if (options->version) {
        std::printf("blockfall-server %s (rules %d)\n", BuildVersion(), RULES_VERSION);
        return 0;
    }
    if (options->checkConfig) {
        std::printf("blockfall-server: options good%s%s\n", options->configFile.empty() ? "" : " in ",
                    options->configFile.c_str());
        return 0;
    }
    auto secret = SharedSecret::Load(options->secretFile, error);
    if (!secret) {
        std::fprintf(stderr, "blockfall-server: %s\n", error.c_str());
        return 2;
    }

    // Every thread started from here on leaves SIGINT, SIGTERM and SIGHUP
    // to the main thread, which waits for them below: the first two shut
    // down in order, SIGHUP reopens the log file.
    sigset_t handledSignals;
    sigemptyset(&handledSignals);
    sigaddset(&handledSignals, SIGINT);
    sigaddset(&handledSignals, SIGTERM);
    sigaddset(&handledSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &handledSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // Descriptors the server needs besides its connections: the listening
    // socket, the database, the log, the spare and a margin.
    constexpr std::size_t RESERVED_DESCRIPTORS = 64;
    const std::size_t openFileLimit = HttpServer::RaiseOpenFileLimit();
    HttpServer::Limits limits;
    limits.maxConnections =
        options->maxConnections != 0
            ? options->maxConnections
            : (openFileLimit > 2 * RESERVED_DESCRIPTORS ? openFileLimit - RESERVED_DESCRIPTORS : openFileLimit / 2);
    limits.maxPerClient =
        options->maxPerClient != 0 ? options->maxPerClient : ConnectionLimits::DefaultPerClient(limits.maxConnections);
    limits.maxBodyBytes = options->bodyMemoryMiB != 0 ? std::size_t{options->bodyMemoryMiB} << 20
                                                      : BodyBudget::DefaultBytes(HttpSession::MAX_RUN_BODY_BYTES);
    std::vector<boost::asio::ip::address> trustedProxies;
    for (const std::string& proxy : options->trustedProxies) {
        const auto address = TrustedProxies::ParseAddress(proxy);
        if (!address) {
            std::fprintf(stderr, "blockfall-server: bad value for --trusted-proxy: %s\n", proxy.c_str());
            return 2;
        }
        trustedProxies.push_back(*address);
    }
    limits.headTimeout = std::chrono::milliseconds(static_cast<long long>(options->headTimeoutSeconds * 1000.0));

    std::unique_ptr<ServerLog> logToFile;
    try {
        if (!options->logFile.empty()) {
            logToFile = std::make_unique<ServerLog>(options->logFile,
                                                    static_cast<std::uint64_t>(options->logMaxMegabytes * 1024.0 * 1024.0));
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "blockfall-server: %s\n", failure.what());
        return 1;
    }
    const ServerLog logToStderr(options->logOff || logToFile ? -1 : 2);
    const ServerLog& log = logToFile ? *logToFile : logToStderr;
    const unsigned threads = options->threads != 0 ? options->threads : std::max(1u, std::thread::hardware_concurrency());
    const bool shared = RecordStore::IsPostgresUrl(options->database);
    try {
        // A shared store is reached over the network on every read, so it
        // gets as many workers (and connections) as there are loops, and
        // one more connection for the writer.
        const unsigned workers = shared ? std::max(4u, threads) : 1;
        // The server starts while the database is down and answers 503
        // until it comes, so that an orchestrator may start them in any order.
        // A database made before digests were kept takes those of its records.
        auto store = RecordStore::Open(
            options->database, workers + 1, [&log](const std::string& line) { log.Message(line); },
            [secret = *secret](const Record& record) { return RecordDigest::Of(secret, record); });
        VerificationPool verifier(VerifierOptions(*options), log);
        BestTimeService service(*store, std::move(*secret), options->maxLevel, workers, log, options->writeQueue);
        service.UseVerifier(&verifier, options->requireRun, options->verifyPerClient);
        HttpServer server(service, log, options->bind, options->port, threads, limits, trustedProxies);
        server.Start();
        log.Message("blockfall-server listening on " + options->bind + ":" + std::to_string(server.Port()) + ", " +
                    (shared ? std::string("PostgreSQL store") : "SQLite store " + options->database) + ", " +
                    std::to_string(threads) + " threads, levels 1-" + std::to_string(options->maxLevel) + ", at most " +
                    std::to_string(limits.maxConnections) + " connections (" + std::to_string(limits.maxPerClient) +
                    " per client), " + std::to_string(limits.maxBodyBytes >> 20) + " MiB for upload bodies, " +
                    (trustedProxies.empty() ? std::string() : std::to_string(trustedProxies.size()) + " trusted proxies, ") +
                    std::to_string(verifier.Settings().workers) + " verify workers" +
                    (options->requireRun ? ", runs required" : ""));

        for (int received = 0; sigwait(&handledSignals, &received) == 0 && received == SIGHUP;) {
            if (!logToFile) continue;  // Standard error is the caller's to rotate.
            log.Reopen();
            log.Message("blockfall-server reopened its log");
        }
        log.Message("blockfall-server stopping");
        server.Stop();
        verifier.Stop();  // Its verdicts write through the service.
        service.Stop();   // Writes under way finish and are durable.
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "blockfall-server: %s\n", failure.what());
        return 1;
    }
    return 0;
}
