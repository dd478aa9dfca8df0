/*
 * Creates a uniquely named folder on construction and deletes the whole tree on destruction.
 */
#include "support/TempDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TempDirectory::TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "blockfall-test-XXXXXX").string();
    // mkdtemp rewrites the X's in place, so pattern then holds the real folder name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
