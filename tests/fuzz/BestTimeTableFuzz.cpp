// The best-time table reply: any reply gives three columns of one length
// (row k is level k + 1), never a crash.
#include "FuzzSupport.h"
#include "engine/UrlText.h"
#include "records/LoadFullSQRTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    LoadFullSQRTable::ClearStrings();
    LoadFullSQRTable::OperatePHPString(engine::UrlUnescape(fuzz::Text(data, size)));
    FUZZ_CHECK(LoadFullSQRTable::names.size() == LoadFullSQRTable::levels.size() &&
                   LoadFullSQRTable::times.size() == LoadFullSQRTable::levels.size(),
               "the columns line up");
    fuzz::ClearLog();
    return 0;
}
