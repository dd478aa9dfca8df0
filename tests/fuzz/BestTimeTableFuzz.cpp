// The best-time table reply: any reply gives three columns of one length
// (row k is level k + 1), never a crash; the verified list is level numbers
// in order, or nothing.
#include <algorithm>

#include "FuzzSupport.h"
#include "common/UrlText.h"
#include "records/LoadFullSQRTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    LoadFullSQRTable::ClearStrings();
    LoadFullSQRTable::OperatePHPString(common::UrlUnescape(fuzz::Text(data, size)));
    FUZZ_CHECK(LoadFullSQRTable::names.size() == LoadFullSQRTable::levels.size() &&
                   LoadFullSQRTable::times.size() == LoadFullSQRTable::levels.size(),
               "the columns line up");
    std::vector<int> verified;
    std::string error;
    if (LoadFullSQRTable::ParseVerified(fuzz::Text(data, size), verified, error))
        FUZZ_CHECK(std::is_sorted(verified.begin(), verified.end()), "verified levels in order");
    fuzz::ClearLog();
    return 0;
}
