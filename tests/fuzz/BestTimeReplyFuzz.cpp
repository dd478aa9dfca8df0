// The best-time find reply, as it comes off the wire (URL-escaped): any
// reply is a record, "zero", or an error, never a crash.
#include "FuzzSupport.h"
#include "common/UrlText.h"
#include "records/GlobalBestTimeConnector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Engine();
    GlobalBestTimeConnector::phpOutput = common::UrlUnescape(fuzz::Text(data, size));
    GlobalBestTimeConnector::ProcessPHPOutput();
    fuzz::ClearLog();
    return 0;
}
