/*
 * Builds the signed form fields for finding, submitting and downloading best times, and posts them
 * to a local server. The field builders only produce name and value pairs, so tests can also send
 * them through a client of their own or alter them first. GameClient signs with its stored secret,
 * posts, and blocks in WaitFor until the reply is in.
 */
#include "GameRequests.h"

#include "common/BestTimeRequests.h"
#include "common/RunField.h"
#include "common/UrlText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace blockfall::server::test {

Fields FindFields(int level, const std::string& secret) {
    const std::string levelText = std::to_string(level);
    return {{common::LEVEL_FIELD, levelText}, {common::HASH_FIELD, common::Sign(common::FindSignedText(levelText), secret)}};
}

// The digest is made over the escaped name, the same text that goes in the name field. Field order
// matters to callers that index the result: 1 is the name, 3 the digest.
Fields SubmitFields(int level, const std::string& name, const std::string& timeText, const std::string& secret) {
    const std::string escapedName = common::UrlEscape(name);
    return {{common::LEVEL_FIELD, std::to_string(level)},
            {common::NAME_FIELD, escapedName},
            {common::TIME_FIELD, timeText},
            {common::HASH_FIELD, common::Sign(common::RecordSignedText(escapedName, timeText), secret)}};
}

Fields TableFields(const std::string& secret) { return {{common::HASH_FIELD, common::TableDigest(secret)}}; }

Fields RunSubmitFields(int level, const std::string& name, const std::string& timeText, const std::string& runText,
                       const std::string& secret) {
    return RunFieldSubmitFields(level, name, timeText, common::RunField::Encode(runText), secret);
}

Fields RunFieldSubmitFields(int level, const std::string& name, const std::string& timeText, const std::string& runPost,
                            const std::string& secret) {
    Fields fields = SubmitFields(level, name, timeText, secret);
    // fields[1] is the name already escaped by SubmitFields; escaping it again here would sign a
    // different text from the one posted.
    const std::string signedText = common::RunSignedText(std::to_string(level), fields[1].second, timeText, runPost);
    fields.push_back({common::RUN_FIELD, runPost});
    fields.push_back({common::RUN_HASH_FIELD, common::Sign(signedText, secret)});
    return fields;
}

// The transfer advances through Poll, so this must keep calling it. A failed assertion returns
// from this function only, and the caller carries on with an unfinished request.
void WaitFor(engine::HttpClient& client, const std::shared_ptr<engine::HttpRequest>& request) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!request->IsDone() && std::chrono::steady_clock::now() < giveUp) {
        client.Poll();
        // Checked again so that a request completed by this Poll returns without a needless sleep.
        if (!request->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(request->IsDone()) << "request never completed";
}

GameClient::GameClient(int port, std::string secret)
    : base("http://127.0.0.1:" + std::to_string(port)), secret(std::move(secret)) {}

std::string GameClient::Find(int level) {
    auto request = client.PostForm(base + common::FIND_TIME_TARGET, FindFields(level, secret));
    WaitFor(client, request);
    return common::UrlUnescape(request->Text());
}

std::string GameClient::Replace(int level, const std::string& name, const std::string& time) {
    auto request = client.PostForm(base + common::REPLACE_TIME_TARGET, SubmitFields(level, name, time, secret));
    WaitFor(client, request);
    return request->Text();
}

std::string GameClient::Table() {
    auto request = client.PostForm(base + common::READ_TIME_TARGET, TableFields(secret));
    WaitFor(client, request);
    return common::UrlUnescape(request->Text());
}

std::vector<std::string> Split(const std::string& text, char separator) {
    // Starts with one empty piece, so back() is valid from the first character. Empty text gives
    // one empty piece, and "a\n" split at the newline gives "a" and "".
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == separator) {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(c);
        }
    }
    return pieces;
}

}  // namespace blockfall::server::test
