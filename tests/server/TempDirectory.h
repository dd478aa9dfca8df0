#pragma once

#include <string>

namespace blockfall::server::test {

// A fresh directory under the system's temp folder, removed with everything
// in it when the object goes.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

} // namespace blockfall::server::test
