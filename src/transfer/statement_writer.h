#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "common/text_encoding.h"
#include "transfer/statement_plan.h"

namespace zubk {

// Bytes of a booking record that a statement carries, which the statement's form can place
// and cut by position but not read: every decision on a record's content is the record's
// shape's (statement_forms.h), so that records of one shape share their statement's text but
// for the bytes placed.
class RecordField {
public:
    RecordField() = default;
    explicit RecordField(std::string_view bytes) : m_bytes(bytes) {}

    // Columns first to last (1-based, inclusive), cut at the end of the field.
    RecordField Columns(std::size_t first, std::size_t last) const {
        if (first > m_bytes.size()) {
            return RecordField(m_bytes.substr(m_bytes.size()));
        }
        return RecordField(m_bytes.substr(first - 1, last - first + 1));
    }
    // The first length bytes.
    RecordField First(std::size_t length) const {
        return RecordField(m_bytes.substr(0, std::min(length, m_bytes.size())));
    }

private:
    friend class StatementWriter;
    std::string_view m_bytes;
};

// Writes statement text in UTF-8, with every apostrophe inside an SQL string literal doubled.
// Record fields are code page 1252 and converted as they are written; the terminal name is
// UTF-8 already. A backslash is an ordinary character in every dialect: MySQL and MariaDB
// connections run with NO_BACKSLASH_ESCAPES for it.
//
// The text goes straight into the string's whole capacity, which the string keeps from record
// to record; Finish cuts the string to what was written. Pieces of the statement are short and
// many, and a copy of a known length costs a few instructions where an append costs a call.
class StatementWriter {
public:
    // plainRecord: the record has no apostrophe and no byte above 0x7F, so that its fields are
    // written as they are.
    StatementWriter(std::string& out, bool plainRecord) : m_out(out), m_plainRecord(plainRecord) {
        constexpr std::size_t kTypicalStatementSize = 512;
        m_out.reserve(kTypicalStatementSize);
        m_out.resize(m_out.capacity());
        m_next = m_out.data();
        m_end = m_next + m_out.size();
    }

    void Finish() { m_out.resize(static_cast<std::size_t>(m_next - m_out.data())); }

    // Notes every piece that follows in plan: bytes of record, or text of the statement's own.
    void RecordInto(StatementPlan& plan, std::string_view record) {
        m_plan = &plan;
        m_record = record;
    }

    // SQL text of the statement's own.
    StatementWriter& operator<<(std::string_view sql) {
        Append(sql);
        return *this;
    }

    // The inside of a literal whose quotes the surrounding SQL text supplies, from a record
    // field. Every byte above 0x7F is a cp1252 character; UTF-8 never writes an apostrophe
    // inside a multi-byte character, so doubling the apostrophes keeps every literal closed.
    StatementWriter& LiteralText(RecordField field) {
        std::string_view cp1252 = field.m_bytes;
        if (m_plainRecord) {
            Append(cp1252);
            return *this;
        }
        m_converted.clear();
        for (std::size_t apostrophe = cp1252.find('\''); apostrophe != std::string_view::npos;
             apostrophe = cp1252.find('\'')) {
            AppendCp1252AsUtf8(m_converted, cp1252.substr(0, apostrophe + 1));
            m_converted += '\'';
            cp1252.remove_prefix(apostrophe + 1);
        }
        AppendCp1252AsUtf8(m_converted, cp1252);
        Append(m_converted);
        return *this;
    }

    // A field as an SQL number: only for a field of digits (the record's shape says so).
    StatementWriter& Number(RecordField digits) {
        Append(digits.m_bytes);
        return *this;
    }

    StatementWriter& Quoted(RecordField field) {
        Append("'");
        LiteralText(field);
        Append("'");
        return *this;
    }

    StatementWriter& QuotedUtf8(std::string_view utf8) {
        Append("'");
        for (std::size_t apostrophe = utf8.find('\''); apostrophe != std::string_view::npos;
             apostrophe = utf8.find('\'')) {
            Append(utf8.substr(0, apostrophe + 1));
            Append("'");
            utf8.remove_prefix(apostrophe + 1);
        }
        Append(utf8);
        Append("'");
        return *this;
    }

private:
    void Append(std::string_view text) {
        if (text.empty()) {
            return;  // an empty field's view may point nowhere, which memcpy must not be given
        }
        if (m_plan != nullptr) {
            Note(text);
        }
        if (text.size() > static_cast<std::size_t>(m_end - m_next)) {
            Grow(text.size());
        }
        std::memcpy(m_next, text.data(), text.size());
        m_next += text.size();
    }

    void Grow(std::size_t room) {
        const auto written = static_cast<std::size_t>(m_next - m_out.data());
        m_out.resize(std::max(2 * m_out.size(), written + room));
        m_next = m_out.data() + written;
        m_end = m_out.data() + m_out.size();
    }

    void Note(std::string_view text) {
        // Compared as addresses: a view into the record is a field, anything else is text.
        if (std::less_equal<>()(m_record.data(), text.data()) &&
            std::less<>()(text.data(), m_record.data() + m_record.size())) {
            m_plan->AddRecordBytes(static_cast<std::size_t>(text.data() - m_record.data()),
                                   text.size());
        } else {
            m_plan->AddText(text);
        }
    }

    std::string& m_out;
    StatementPlan* m_plan = nullptr;
    std::string_view m_record;
    char* m_next = nullptr;
    char* m_end = nullptr;
    bool m_plainRecord;
    // A field of a record that is not plain, converted and with its apostrophes doubled.
    std::string m_converted;
};

}  // namespace zubk
