#pragma once
// The forms the game sends, built the way its best-time client builds them,
// so the server is tested against what it will really receive.
#include "engine/Http.h"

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

// Polls client until request is done; fails the test after a generous
// guard (a hang, not a speed check).
void WaitFor(engine::HttpClient& client, const std::shared_ptr<engine::HttpRequest>& request);

// Splits text at every separator, keeping empty pieces.
std::vector<std::string> Split(const std::string& text, char separator);

} // namespace blockfall::server::test
