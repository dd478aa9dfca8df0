/*
 * Runs HTTP transfers through a libcurl that is opened at run time when a request first needs it.
 * PostForm and Get both go through Start, which hands an easy handle to one shared multi handle
 * and returns a request object at once, already done with an error if the start failed. Poll then
 * moves the transfers on; libcurl calls Receive to gather the body, and Poll copies the outcome
 * into the request. Each way out of the transfer list passes through Remove, which frees the easy
 * handle before the entry is erased.
 */
#include "engine/net/Http.h"

#include "common/UrlText.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

namespace engine {

// libcurl keeps raw pointers to this object and to its errorText, so it must not move while the
// transfer runs. The list therefore holds it by unique_ptr, and growing the list leaves its
// address alone.
struct HttpClient::Transfer {
    // Null marks an entry that Remove has finished with and that may be erased.
    CURL* easy = nullptr;
    // Weak, so that the caller's references decide whether anyone still wants the reply.
    std::weak_ptr<HttpRequest> request;
    // Set for WhenDropped::Finish: the request lives until the transfer ends.
    std::shared_ptr<HttpRequest> kept;
    std::string received;
    std::size_t maxReceived = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

size_t HttpClient::Receive(char* data, size_t size, size_t count, void* target) {
    auto& transfer = *static_cast<HttpClient::Transfer*>(target);
    const size_t bytes = size * count;
    // Comparing with the room left avoids a sum that could overflow, and received never exceeds
    // maxReceived, so the subtraction cannot wrap. With a limit of 65536 and 65000 bytes held, a
    // chunk of 536 still fits and one of 537 ends the transfer.
    if (bytes > transfer.maxReceived - transfer.received.size()) {
        // Returning less than given makes libcurl end the transfer.
        transfer.tooLarge = true;
        return 0;
    }
    transfer.received.append(data, bytes);
    return bytes;
}

namespace {

CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

// libcurl is opened with the first request, not linked: most runs make
// none, and it brings some thirty libraries (TLS, LDAP, Kerberos, SSH, ...)
// into every start of the game.
// clang-format off
#define HTTP_CURL_FUNCTIONS(X) \
    X(global_init) X(easy_init) X(easy_setopt) X(easy_getinfo) X(easy_cleanup) X(easy_strerror) \
    X(multi_init) X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle) X(multi_perform) \
    X(multi_info_read) X(multi_poll)
// clang-format on
struct CurlLibrary {
    bool ok = false;
    std::string problem;  // why not, for the requests' errors
// decltype takes each pointer's type from curl.h without referring to the function itself, so
// nothing has to be linked.
#define HTTP_CURL_POINTER(name) decltype(&curl_##name) name = nullptr;
    HTTP_CURL_FUNCTIONS(HTTP_CURL_POINTER)
#undef HTTP_CURL_POINTER
};

// The static is filled in once, so a failed opening is remembered and not tried again. The library
// handle is never closed, as the pointers are used until the program ends.
const CurlLibrary& Curl() {
    static const CurlLibrary library = [] {
        CurlLibrary c;
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            c.problem = why ? why : "cannot open libcurl.so.4";
            return c;
        }
        bool all = true;
        auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            all = all && function != nullptr;
        };
// For easy_init this becomes find(c.easy_init, "curl_easy_init").
#define HTTP_CURL_FIND(name) find(c.name, "curl_" #name);
        HTTP_CURL_FUNCTIONS(HTTP_CURL_FIND)
#undef HTTP_CURL_FIND
        if (!all) {
            c.problem = "libcurl.so.4 lacks a function the game needs";
            return c;
        }
        c.ok = c.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!c.ok) c.problem = "libcurl cannot start";
        return c;
    }();
    return library;
}
#undef HTTP_CURL_FUNCTIONS

// What a finished transfer reports as its error, empty for a usable reply.
std::string ErrorOf(CURLcode code, const char* detail, long status, bool tooLarge) {
    // Tested first because a refused chunk reaches libcurl as a plain write error, which would
    // hide the real reason.
    if (tooLarge) return HttpClient::TOO_LARGE;
    if (code == CURLE_OK) {
        // libcurl's own wording for this case (CURLOPT_FAILONERROR), without
        // losing the body the way that option does.
        if (status >= 400) return "The requested URL returned error: " + std::to_string(status);
        return {};
    }
    if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY) return HttpRequest::CANNOT_RESOLVE;
    // A lookup that never answered is as unresolvable as one that failed:
    // an offline device often times out instead of failing fast.
    if (code == CURLE_OPERATION_TIMEDOUT && std::string_view(detail).starts_with("Resolving timed out")) {
        return HttpRequest::CANNOT_RESOLVE;
    }
    // The error buffer can be empty, in which case the general text for the code is used.
    return *detail ? std::string(detail) : std::string(Curl().easy_strerror(code));
}

}  // namespace

HttpClient::HttpClient() = default;

// The easy handles have to leave the multi handle before it is cleaned up, so AbortAll comes
// first.
HttpClient::~HttpClient() {
    AbortAll();
    if (multi) Curl().multi_cleanup(Multi(multi));
}

// Start reads these values, so transfers already running keep the old ones.
void HttpClient::SetTimeouts(long connectMilliseconds, long totalMilliseconds) {
    connectTimeout = connectMilliseconds;
    totalTimeout = totalMilliseconds;
}

std::shared_ptr<HttpRequest> HttpClient::PostForm(const std::string& url,
                                                  const std::vector<std::pair<std::string, std::string>>& fields,
                                                  WhenDropped whenDropped) {
    const std::string body = common::FormEncode(fields);
    return Start(url, &body, maxReplyBytes, whenDropped);
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, std::size_t maxBytes) {
    return Start(url, nullptr, maxBytes, WhenDropped::Abort);
}

// Never returns null: a failure gives a request that is already done, with its error set.
std::shared_ptr<HttpRequest> HttpClient::Start(const std::string& url, const std::string* body, std::size_t maxBytes,
                                               WhenDropped whenDropped) {
    auto request = std::make_shared<HttpRequest>();
    // The library and the transfer set with the first request.
    if (!multi && Curl().ok) multi = Curl().multi_init();
    if (!multi) {
        request->done = true;
        request->error = "libcurl: " + (Curl().ok ? std::string("cannot create a multi handle") : Curl().problem);
        return request;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = Curl().easy_init();
    if (!transfer->easy) {
        request->done = true;
        request->error = "libcurl: cannot create a transfer";
        return request;
    }
    CURL* easy = transfer->easy;
    Curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    if (body) {
        // The size must be set before COPYPOSTFIELDS, which uses it to know how much to copy. The
        // copy is needed because PostForm's body is gone once it returns.
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        Curl().easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body->c_str());
    }
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Receive);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    transfer->maxReceived = maxBytes;
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeout);
    Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, totalTimeout);
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy, CURLOPT_USERAGENT, "Blockfall");
    transfer->request = request;
    // This extra reference keeps the weak one from expiring, so Poll does not drop the transfer.
    if (whenDropped == WhenDropped::Finish) transfer->kept = request;
    if (Curl().multi_add_handle(Multi(multi), easy) != CURLM_OK) {
        // Transfer has no destructor that frees the handle, so it is done by hand here.
        Curl().easy_cleanup(easy);
        request->done = true;
        request->error = "libcurl: cannot start a transfer";
        return request;
    }
    transfers.push_back(std::move(transfer));
    return request;
}

void HttpClient::Remove(Transfer& transfer) {
    Curl().multi_remove_handle(Multi(multi), transfer.easy);
    Curl().easy_cleanup(transfer.easy);
    transfer.easy = nullptr;
    transfer.kept.reset();
}

void HttpClient::Poll() {
    // Nobody is waiting for these any more.
    for (auto& transfer : transfers) {
        if (transfer->request.expired()) Remove(*transfer);
    }
    // Erased after the loop, since erasing inside it would upset the iteration.
    std::erase_if(transfers, [](const auto& transfer) { return transfer->easy == nullptr; });
    // Also keeps an idle client from opening libcurl just by being polled.
    if (transfers.empty()) return;

    int running = 0;
    Curl().multi_perform(Multi(multi), &running);
    int queued = 0;
    while (CURLMsg* message = Curl().multi_info_read(Multi(multi), &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto found = std::find_if(transfers.begin(), transfers.end(),
                                  [&](const auto& transfer) { return transfer->easy == message->easy_handle; });
        if (found == transfers.end()) continue;
        Transfer& transfer = **found;
        if (auto request = transfer.request.lock()) {
            long status = 0;
            Curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
            request->status = status;
            // The message is read before Remove, because taking the handle out of the multi handle
            // invalidates it.
            request->error = ErrorOf(message->data.result, transfer.errorText, status, transfer.tooLarge);
            request->text = std::move(transfer.received);
            request->done = true;
        }
        Remove(transfer);
    }
    std::erase_if(transfers, [](const auto& transfer) { return transfer->easy == nullptr; });
}

void HttpClient::Settle(int maxMilliseconds) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMilliseconds);
    Poll();
    while (!transfers.empty() && std::chrono::steady_clock::now() < giveUp) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        // Returns early on network activity. The lower bound of 1 stops a remainder under a
        // millisecond from becoming a busy loop; with 120 ms left, one wait lasts at most 50.
        Curl().multi_poll(Multi(multi), nullptr, 0, static_cast<int>(std::clamp<long long>(left.count(), 1, 50)), nullptr);
        Poll();
    }
}

void HttpClient::AbortAll() {
    for (auto& transfer : transfers) {
        // Requests kept for Finish are ended here too, and what was received so far is discarded.
        if (auto request = transfer->request.lock()) {
            request->done = true;
            request->error = "Request aborted";
        }
        Remove(*transfer);
    }
    transfers.clear();
}

}  // namespace engine
