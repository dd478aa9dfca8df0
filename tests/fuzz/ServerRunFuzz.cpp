// The run field of a submission: any text is refused or decodes within the
// caps, and what is kept inflates again to the same run.
#include "FuzzText.h"
#include "common/RunField.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using common::RunField;
    const auto run = RunField::Decode(fuzz::Text(data, size));
    if (!run) return 0;
    FUZZ_CHECK(run->compressed.size() <= RunField::MAX_COMPRESSED_BYTES, "a kept run is within its cap");
    FUZZ_CHECK(run->text.size() <= RunField::MAX_TEXT_BYTES, "a run text is within its cap");
    FUZZ_CHECK(RunField::Inflate(run->compressed) == run->text, "a kept run inflates to the run that was checked");
    return 0;
}
