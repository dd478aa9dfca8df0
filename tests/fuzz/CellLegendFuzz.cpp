// The level cell legends (data/levels/cells*.json): any text adds cells or
// gives one error naming it.
#include <map>

#include "FuzzSupport.h"
#include "levels/LevelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<char, LevelFile::Cell> cells;
    engine::DataError error;
    if (!LevelFile::ParseLegend(fuzz::Text(data, size), "cells.json", cells, error))
        FUZZ_CHECK(error.text.rfind("cells.json", 0) == 0, "a rejected legend names its file");
    return 0;
}
