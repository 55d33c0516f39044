/*
 * Keeps text lines in a vector for building, replacing with one line, joining, and looking up
 * NAME=value entries.
 */
#include "db/string_list.h"

#include <string>

namespace zubk {

TStringList::TStringList(std::initializer_list<std::string_view> lines) {
    m_lines.reserve(lines.size());
    for (const std::string_view line : lines) {
        m_lines.emplace_back(line);
    }
}

void TStringList::Assign(std::string_view line) {
    if (m_lines.empty()) {
        m_lines.emplace_back(line);
        return;
    }
    // Shrinking to one line keeps the first string, so assign reuses its buffer.
    m_lines.resize(1);
    m_lines.front().assign(line);
}

std::string TStringList::Text() const {
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += "\n";
    }
    return text;
}

std::string_view TStringList::Value(std::string_view name) const {
    for (const std::string& line : m_lines) {
        const std::string_view view = line;
        // The size test keeps view[name.size()] in range; for name "DSN", line "DSN=x" gives "x",
        // while "DSNX=1" and "DSN" do not match.
        if (view.size() > name.size() && view.substr(0, name.size()) == name &&
            view[name.size()] == '=') {
            return view.substr(name.size() + 1);
        }
    }
    return {};
}

}  // namespace zubk
