#pragma once

#include <string>

namespace blockfall::server {

// One level's global best: who holds it and in how many seconds.
struct Record {
    int level = 0;
    std::string name;  // The real name, UTF-8, unescaped.
    float time = 0.0f; // Seconds, single precision as the game measures it.
};

} // namespace blockfall::server
