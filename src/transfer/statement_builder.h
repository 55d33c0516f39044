#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/sql_dialect.h"

namespace zubk {

// Builds the statement that inserts one booking record into QXSYSTEM.Qxs402Zpk, taking the
// code's zzsnum from qxsystem.qxs405Zzs; a code without a row there inserts nothing. The record
// is code page 1252 and the terminal name UTF-8; the statement is UTF-8. Every value written
// between apostrophes has its apostrophes doubled, so no record and no terminal name is ever
// read as SQL. The statement replaces the content of statement, whose capacity is reused from
// record to record.
//
// With skipExisting (SKIP_EXISTING YES) the statement inserts nothing when a row of
// QXSYSTEM.Qxs402Zpk already holds the booking (the same terminal, reader, date, time, badge and
// running number), so that importing a file again never inserts a booking twice; without it the
// statement is the long-standing one.
void BuildInsertStatement(std::string_view record, std::string_view terminalName,
                          SqlDialect dialect, bool skipExisting, std::string& statement);

// A statement's text for the records of one shape: text of its own, with bytes of the record
// copied in between.
class StatementPlan {
public:
    void AddText(std::string_view text);
    void AddRecordBytes(std::size_t offset, std::size_t length);
    // The statement for record, which must be of the plan's shape.
    void Write(std::string_view record, std::string& statement) const;

private:
    struct Piece {
        std::size_t TextLength;  // of the own text before the record's bytes
        std::size_t RecordOffset;
        std::size_t RecordLength;
    };
    std::string m_text;
    std::vector<Piece> m_pieces;
    std::size_t m_textSinceLastPiece = 0;
    std::size_t m_length = 0;
};

// Builds the statements of one run, with the same text as BuildInsertStatement, at a fraction
// of its cost. A record of 33 bytes without an apostrophe and without a byte above 0x7F (nearly
// every record) has its fields written as they are, so that its statement is that of any such
// record of the same shape with this record's bytes in their places: the first record of each
// shape makes the plan that the others follow. Every other record is built as
// BuildInsertStatement builds it.
class InsertStatementBuilder {
public:
    InsertStatementBuilder(std::string_view terminalName, SqlDialect dialect, bool skipExisting);
    void Build(std::string_view record, std::string& statement);

private:
    // A shape: whether the reader field is digits, and the badge's length without trailing
    // blanks (0 to 13).
    static constexpr std::size_t kBadgeLengths = 14;
    enum class PlanState { NotYetMade, Usable, Unusable };
    struct Shape {
        PlanState State = PlanState::NotYetMade;
        StatementPlan Plan;
    };

    std::string m_terminalName;
    SqlDialect m_dialect;
    bool m_skipExisting;
    std::array<Shape, 2 * kBadgeLengths> m_shapes;
};

}  // namespace zubk
