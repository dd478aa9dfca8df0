// The run's form field as it arrives: base64, then zlib, each refusing what
// is not whole, and never inflating past its cap.
#include "FuzzSupport.h"
#include "common/Compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = fuzz::Text(data, size);
    constexpr size_t CAP = 1 << 20;
    if (auto inflated = common::ZlibDecompress(bytes, CAP)) FUZZ_CHECK(inflated->size() <= CAP, "within the cap");
    if (auto decoded = common::Base64Decode(bytes)) {
        FUZZ_CHECK(common::Base64Encode(*decoded).size() == bytes.size(), "decoding keeps every byte");
        if (auto inflated = common::ZlibDecompress(*decoded, CAP)) FUZZ_CHECK(inflated->size() <= CAP, "within the cap");
    }
    return 0;
}
