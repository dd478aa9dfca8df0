/*
 * Passes an Image's pixel array to libpng in a single call and turns a failure into a message for
 * the caller.
 */
#include "PngWriter.h"

#include <png.h>

#include <cstring>

namespace blockfall::tools {

bool PngWriter::Write(const Image& image, const std::string& path, std::string& error) {
    if (image.Width() <= 0 || image.Height() <= 0) {
        error = "empty picture";
        return false;
    }
    png_image png;
    // libpng requires the unused fields, its internal pointer among them, to be zero before the
    // call.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width());
    png.height = static_cast<png_uint_32>(image.Height());
    png.format = PNG_FORMAT_RGBA;
    static_assert(sizeof(Rgba) == 4, "pixels are handed to libpng as packed RGBA bytes");
    const void* bytes = image.Pixels().data();
    // A row stride of 0 means tightly packed rows, which matches Image's layout.
    if (png_image_write_to_file(&png, path.c_str(), 0, bytes, 0, nullptr) == 0) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    png_image_free(&png);
    return true;
}

}  // namespace blockfall::tools
