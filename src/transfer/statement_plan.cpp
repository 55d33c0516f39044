#include "transfer/statement_plan.h"

#include <cstring>

namespace zubk {

namespace {

// Punctuation a probe may use: no digit, no letter, no apostrophe.
constexpr std::string_view kPunctuation = "!\"#$%&()*+,-./:;<=>?@[\\]^_`{|}~";

// Another byte of the same kind: a digit for a digit, a letter for a letter, other printable
// ASCII for other printable ASCII (never an apostrophe), a blank or control byte for one of
// those; so that the record keeps its shape and stays plain.
char Changed(char c) {
    if (c >= '0' && c <= '9') {
        return c == '9' ? '0' : static_cast<char>(c + 1);
    }
    if (c >= 'a' && c <= 'z') {
        return c == 'z' ? 'a' : static_cast<char>(c + 1);
    }
    if (c >= 'A' && c <= 'Z') {
        return c == 'Z' ? 'A' : static_cast<char>(c + 1);
    }
    if (static_cast<unsigned char>(c) <= ' ') {
        return c == ' ' ? '\x1F' : ' ';
    }
    const std::size_t at = kPunctuation.find(c);
    return at == std::string_view::npos ? kPunctuation.front()
                                        : kPunctuation[(at + 1) % kPunctuation.size()];
}

}  // namespace

void StatementPlan::AddText(std::string_view text) {
    m_text += text;
    m_textSinceLastPiece += text.size();
    m_length += text.size();
}

void StatementPlan::AddRecordBytes(std::size_t offset, std::size_t length) {
    if (m_textSinceLastPiece == 0 && !m_pieces.empty() &&
        m_pieces.back().RecordOffset + m_pieces.back().RecordLength == offset) {
        m_pieces.back().RecordLength += length;
    } else {
        m_pieces.push_back(Piece{m_textSinceLastPiece, offset, length});
        m_textSinceLastPiece = 0;
    }
    m_length += length;
}

void StatementPlan::Write(std::string_view record, std::string& statement) const {
    statement.resize(m_length);
    char* out = statement.data();
    const char* text = m_text.data();
    for (const Piece& piece : m_pieces) {
        std::memcpy(out, text, piece.TextLength);
        out += piece.TextLength;
        text += piece.TextLength;
        std::memcpy(out, record.data() + piece.RecordOffset, piece.RecordLength);
        out += piece.RecordLength;
    }
    std::memcpy(out, text, m_textSinceLastPiece);
}

std::string ProbeRecord(std::string_view record) {
    std::string probe(record);
    for (char& c : probe) {
        c = Changed(c);
    }
    return probe;
}

}  // namespace zubk
