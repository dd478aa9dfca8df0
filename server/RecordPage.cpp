/*
 * Builds the whole HTML page as one string, from the head through a row per record to the closing
 * tags. Render keeps the records in the order given, so sorting is up to the caller. The holder's
 * name is the one free text in a row and goes in through EscapeHtml.
 */
#include "RecordPage.h"

#include "common/TimeText.h"

namespace blockfall::server {

namespace {

constexpr const char* VERIFIED_TITLE =
    "verified: the server replayed this record's run and it finished the level in exactly this time";

}  // namespace

// Each input byte is looked at once, so the ampersand of an entity just written is not escaped
// again: a&b gives a&amp;b. Bytes of multi-byte UTF-8 characters match no case and pass unchanged.
std::string RecordPage::EscapeHtml(const std::string& text) {
    std::string escaped;
    // Room for a few entities; the string still grows if more are needed.
    escaped.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped.push_back(c); break;
        }
    }
    return escaped;
}

std::string RecordPage::Render(const std::vector<Record>& records) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Blockfall best times</title>\n"
        "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
        "td,th{border:1px solid #999;padding:.3em .8em}td.time{text-align:right}td.mark{text-align:center}</style>\n"
        "</head>\n<body>\n<h1>Blockfall best times</h1>\n";
    if (records.empty()) {
        page += "<p>No records yet.</p>\n";
    } else {
        page +=
            "<table>\n<tr><th>Level</th><th>Holder</th><th>Time (s)</th>"
            "<th title=\"" +
            std::string(VERIFIED_TITLE) + "\">Verified</th></tr>\n";
        for (const Record& record : records) {
            // An unverified record gets an empty last cell, which keeps the columns aligned.
            page += "<tr><td>" + std::to_string(record.level) + "</td><td>" + EscapeHtml(record.name) +
                    "</td><td class=\"time\">" + common::TimeText::Format(record.time) + "</td><td class=\"mark\">" +
                    (record.verified ? "<span title=\"" + std::string(VERIFIED_TITLE) + "\">\xE2\x9C\x93</span>" : "") +
                    "</td></tr>\n";
        }
        page += "</table>\n<p>\xE2\x9C\x93 " + std::string(VERIFIED_TITLE) + ".</p>\n";
    }
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace blockfall::server
