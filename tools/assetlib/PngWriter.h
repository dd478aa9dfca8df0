#pragma once

#include "Image.h"

#include <string>

namespace blockfall::tools {

// Writes 8-bit RGBA PNG files with libpng's simplified API (no SDL needed at
// build time, and the bytes do not depend on a video driver).
class PngWriter {
public:
    // False (and a reason in error) when the file cannot be written.
    static bool Write(const Image& image, const std::string& path, std::string& error);
};

}  // namespace blockfall::tools
