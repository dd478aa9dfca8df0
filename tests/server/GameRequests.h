#pragma once
// The forms the game sends, built the way its best-time client builds them,
// so the server is tested against what it will really receive.
#include "engine/net/Http.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace blockfall::server::test {

using Fields = std::vector<std::pair<std::string, std::string>>;

Fields FindFields(int level, const std::string& secret);
// timeText is sent as given; name is escaped here, as the game does.
Fields SubmitFields(int level, const std::string& name, const std::string& timeText, const std::string& secret);
Fields TableFields(const std::string& secret);
// SubmitFields with a run, its field and digest built as the game builds them.
Fields RunSubmitFields(int level, const std::string& name, const std::string& timeText, const std::string& runText,
                       const std::string& secret);
// The same with runPost given as it goes on the wire (for broken fields).
Fields RunFieldSubmitFields(int level, const std::string& name, const std::string& timeText, const std::string& runPost,
                            const std::string& secret);

// Polls client until request is done; fails the test after a generous
// guard (a hang, not a speed check).
void WaitFor(engine::HttpClient& client, const std::shared_ptr<engine::HttpRequest>& request);

// The game's requests to a server on this machine, each waited for.
class GameClient {
public:
    GameClient(int port, std::string secret);
    // The game's find, unescaped: "LEVEL,NAME,TIME" or "zero".
    std::string Find(int level);
    // The reply as sent ("ok", "kept", "refused: CODE", ...).
    std::string Replace(int level, const std::string& name, const std::string& time);
    // The table download, unescaped: "LEVEL-NAME-TIME;" per level.
    std::string Table();

private:
    std::string base, secret;
    engine::HttpClient client;
};

// Splits text at every separator, keeping empty pieces.
std::vector<std::string> Split(const std::string& text, char separator);

}  // namespace blockfall::server::test
