// What the best-time server hands the verifier: any text is refused with a
// code or proven, never a crash, and a verdict is always one line.
#include "FuzzSupport.h"
#include "levels/RunVerifier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunVerifier::Request request;
    request.run = fuzz::Text(data, size);
    request.level = 5;
    request.time = "8.950035";
    request.dataDir = BLOCKFALL_DATA_DIR;
    request.assetDir = BLOCKFALL_ASSETS_DIR;
    // A run may ask for many minutes; the reader and the refusals are under
    // test. Long enough for the seed run to finish the level, so mutations
    // of it reach the checks of a finish (its time, its path).
    request.maxSeconds = 12;
    const RunVerifier::Verdict verdict = RunVerifier::Verify(request);
    FUZZ_CHECK(verdict.Line().find('\n') == std::string::npos, "one line");
    FUZZ_CHECK(!verdict.internalError, "a run never makes the check itself fail");
    return 0;
}
