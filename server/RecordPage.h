#pragma once

#include "Record.h"

#include <string>
#include <vector>

namespace blockfall::server {

// The plain HTML page of the table served at "/", for people.
class RecordPage {
public:
    static std::string Render(const std::vector<Record>& records);
    static std::string EscapeHtml(const std::string& text);
};

}  // namespace blockfall::server
