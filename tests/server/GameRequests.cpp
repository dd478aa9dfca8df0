#include "GameRequests.h"

#include "RunField.h"

#include "engine/net/Md5.h"
#include "engine/net/UrlText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace blockfall::server::test {

Fields FindFields(int level, const std::string& secret) {
    const std::string levelText = std::to_string(level);
    return {{"levelPost", levelText}, {"hashPost", engine::Md5Hex(levelText + secret)}};
}

Fields SubmitFields(int level, const std::string& name, const std::string& timeText, const std::string& secret) {
    const std::string escapedName = engine::UrlEscape(name);
    return {{"levelPost", std::to_string(level)},
            {"namePost", escapedName},
            {"timePost", timeText},
            {"hashPost", engine::Md5Hex(escapedName + timeText + secret)}};
}

Fields TableFields(const std::string& secret) { return {{"hashPost", engine::Md5Hex(engine::UrlEscape(secret))}}; }

Fields RunSubmitFields(int level, const std::string& name, const std::string& timeText, const std::string& runText,
                       const std::string& secret) {
    return RunFieldSubmitFields(level, name, timeText, RunField::Encode(runText), secret);
}

Fields RunFieldSubmitFields(int level, const std::string& name, const std::string& timeText, const std::string& runPost,
                            const std::string& secret) {
    Fields fields = SubmitFields(level, name, timeText, secret);
    const std::string signedText = std::to_string(level) + "\n" + fields[1].second + "\n" + timeText + "\n" + runPost;
    fields.push_back({"runPost", runPost});
    fields.push_back({"runHashPost", engine::Md5Hex(signedText + secret)});
    return fields;
}

void WaitFor(engine::HttpClient& client, const std::shared_ptr<engine::HttpRequest>& request) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!request->IsDone() && std::chrono::steady_clock::now() < giveUp) {
        client.Poll();
        if (!request->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(request->IsDone()) << "request never completed";
}

GameClient::GameClient(int port, std::string secret)
    : base("http://127.0.0.1:" + std::to_string(port)), secret(std::move(secret)) {}

std::string GameClient::Find(int level) {
    auto request = client.PostForm(base + "/zarvel/find_time.php?", FindFields(level, secret));
    WaitFor(client, request);
    return engine::UrlUnescape(request->Text());
}

std::string GameClient::Replace(int level, const std::string& name, const std::string& time) {
    auto request = client.PostForm(base + "/zarvel/replace_time.php?", SubmitFields(level, name, time, secret));
    WaitFor(client, request);
    return request->Text();
}

std::string GameClient::Table() {
    auto request = client.PostForm(base + "/zarvel/read_time.php", TableFields(secret));
    WaitFor(client, request);
    return engine::UrlUnescape(request->Text());
}

std::vector<std::string> Split(const std::string& text, char separator) {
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
