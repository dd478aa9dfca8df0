// The shipped catalogues against the shipped data: every message a text
// label or the code names is translated, reviewed (not fuzzy) and keeps the
// English text's placeholders in every language, and no catalogue carries
// ids nothing uses. The ids come from the data itself, so a new scene,
// template or level is checked without editing this test.
#include <gettext-po.h>
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/Data.h"
#include "engine/interface/Localization.h"
#include "levels/LevelFile.h"

namespace fs = std::filesystem;
using engine::Localization;

namespace {

// Component types whose "message" names a catalogue text.
const std::set<std::string> LABEL_TYPES = {"TextLabel"};

const fs::path DATA = BLOCKFALL_DATA_DIR;
const fs::path LOCALE = DATA / "locale";

// Message id -> the first file that uses it (for failure texts).
using Uses = std::map<std::string, std::string>;

// An empty message is a template's blank that the level using it fills in.
void AddUse(Uses& uses, const std::string& id, const std::string& where) {
    if (!id.empty()) uses.emplace(id, where);
}

// Labels are declared in a component list ({"type": "TextLabel", "message"})
// or changed on a template's child ({"override": {"Path": {"TextLabel": {"message"}}}}).
void CollectMessages(const nlohmann::json& node, const std::string& where, Uses& uses) {
    if (node.is_array()) {
        for (const auto& item : node) CollectMessages(item, where, uses);
        return;
    }
    if (!node.is_object()) return;
    auto type = node.find("type");
    auto message = node.find("message");
    if (type != node.end() && type->is_string() && LABEL_TYPES.count(type->get<std::string>()) && message != node.end() &&
        message->is_string())
        AddUse(uses, message->get<std::string>(), where);
    for (const auto& [key, value] : node.items()) {
        if (LABEL_TYPES.count(key) && value.is_object() && value.contains("message") && value["message"].is_string())
            AddUse(uses, value["message"].get<std::string>(), where);
        CollectMessages(value, where, uses);
    }
}

std::string ReadText(const fs::path& path) {
    std::string text;
    EXPECT_TRUE(engine::ReadTextFile(path.string(), text)) << path;
    return text;
}

Uses MessagesInUse() {
    Uses uses;
    for (const auto& entry : fs::recursive_directory_iterator(DATA)) {
        const fs::path& path = entry.path();
        if (path.extension() == ".json") {
            engine::DataError error;
            auto doc = engine::ReadJsonFile(path.string(), error);
            EXPECT_TRUE(doc.has_value()) << error.text;
            if (doc) CollectMessages(*doc, path.string(), uses);
        } else if (path.extension() == ".level") {
            engine::DataError error;
            auto scene = LevelFile::ToScene(path.string(), ReadText(path), error);
            EXPECT_TRUE(scene != nullptr) << error.text;
            if (scene) CollectMessages(*scene, path.string(), uses);
        }
    }
    const fs::path list = LOCALE / "code-messages.txt";
    std::istringstream lines(ReadText(list));
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        size_t end = line.find_last_not_of(" \t\r");
        AddUse(uses, line.substr(start, end - start + 1), list.string() + ":" + std::to_string(number));
    }
    return uses;
}

// "{NAME}" placeholders of a text, as a set.
std::multiset<std::string> Placeholders(const std::string& text) {
    std::multiset<std::string> names;
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        size_t close = text.find('}', open + 1);
        if (close == std::string::npos) break;
        if (text.find('{', open + 1) < close) continue;
        names.insert(text.substr(open, close - open + 1));
    }
    return names;
}

struct Entry {
    std::string text;
    bool fuzzy = false;
    bool obsolete = false;
};

// libgettextpo reports through callbacks; a fatal one must not return, so
// it jumps back to ReadCatalogue (which holds no objects with destructors).
std::jmp_buf fatalJump;
std::string poErrors;

void OnError(int severity, po_message_t, const char* file, size_t line, size_t, int, const char* text) {
    poErrors += std::string(file ? file : "?") + ":" + (line == size_t(-1) ? "?" : std::to_string(line)) + ": " +
                (text ? text : "") + "\n";
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(fatalJump, 1);
}
void OnError2(int severity, po_message_t, const char* file, size_t line, size_t column, int multiline, const char* text,
              po_message_t, const char*, size_t, size_t, int, const char* text2) {
    poErrors += std::string(text2 ? text2 : "") + "\n";
    OnError(severity, nullptr, file, line, column, multiline, text);
}
const po_xerror_handler HANDLER = {OnError, OnError2};

po_file_t ReadCatalogue(const char* path) {
    if (setjmp(fatalJump)) return nullptr;
    return po_file_read(path, &HANDLER);
}

std::map<std::string, Entry> Entries(const fs::path& po) {
    std::map<std::string, Entry> entries;
    poErrors.clear();
    po_file_t file = ReadCatalogue(po.c_str());
    EXPECT_NE(file, nullptr) << poErrors;
    if (!file) return entries;
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    while (po_message_t m = po_next_message(it)) {
        std::string id = po_message_msgid(m);
        if (id.empty()) continue;  // the header
        entries[id] = {po_message_msgstr(m), po_message_is_fuzzy(m) != 0, po_message_is_obsolete(m) != 0};
    }
    po_message_iterator_free(it);
    po_file_free(file);
    return entries;
}

class Catalogue : public ::testing::TestWithParam<std::string> {};

TEST_P(Catalogue, TranslatesEveryMessageInUseAndNothingElse) {
    const std::string language = GetParam();
    const fs::path po = LOCALE / (std::string(Localization::CodeOf(language)) + ".po");
    ASSERT_TRUE(fs::exists(po)) << po;

    const std::string check = std::string(BLOCKFALL_MSGFMT) + " --check --output-file=/dev/null '" + po.string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0) << check;

    const Uses uses = MessagesInUse();
    ASSERT_FALSE(uses.empty());
    const auto english = Entries(LOCALE / "en.po");
    const auto entries = Entries(po);
    for (const auto& [id, where] : uses) {
        auto it = entries.find(id);
        if (it == entries.end() || it->second.obsolete) {
            ADD_FAILURE() << po.string() << ": no text for \"" << id << "\" (used in " << where << ")";
            continue;
        }
        const Entry& e = it->second;
        EXPECT_FALSE(e.text.empty()) << po.string() << ": \"" << id << "\" is untranslated";
        EXPECT_FALSE(e.fuzzy) << po.string() << ": \"" << id << "\" is fuzzy";
        if (auto en = english.find(id); en != english.end()) {
            EXPECT_EQ(Placeholders(e.text), Placeholders(en->second.text))
                << po.string() << ": \"" << id << "\" has other placeholders than English: " << e.text;
        }
    }
    for (const auto& [id, e] : entries)
        EXPECT_TRUE(uses.count(id) && !e.obsolete)
            << po.string() << ": \"" << id << "\" is used by no data file and not listed in code-messages.txt";
}

INSTANTIATE_TEST_SUITE_P(Shipped, Catalogue, ::testing::ValuesIn(Localization::LanguageNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
