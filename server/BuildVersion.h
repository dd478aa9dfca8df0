#pragma once

namespace blockfall::server {

// The project version and, in a checkout, the short git commit
// ("0.1.0+ac845c5"); written at build time (cmake/WriteBuildVersion.cmake).
const char* BuildVersion();

}  // namespace blockfall::server
