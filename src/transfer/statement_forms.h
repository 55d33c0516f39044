#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/sql_dialect.h"

namespace zubk {

class StatementPlan;

// What a record's statement depends on beyond the bytes it carries from the record: every
// decision that the statement's forms take on a record's content is taken here, and only here,
// since the forms can place the record's bytes but not read them (RecordField). So records of
// one shape have statements that differ only in the bytes placed, and share one plan
// (InsertStatementBuilder).
struct RecordShape {
    bool LesDigits = false;       // the reader goes as a number, not as a quoted text to convert
    bool DateDigits = false;      // the date is six digits: it never converts to NULL
    bool TimeDigits = false;      // the time likewise
    std::size_t BadgeLength = 0;  // of the badge without its trailing blanks and control bytes

    static constexpr std::size_t kBadgeLengths = 14;  // a badge has 13 columns
    static constexpr std::size_t kKeys = 8 * kBadgeLengths;
    // A number for the shape, below kKeys.
    std::size_t Key() const;
};

RecordShape ShapeOf(std::string_view record);

// Whether the record's fields need neither conversion nor doubled apostrophes: no apostrophe and
// no byte above 0x7F, as nearly every record.
bool IsPlainRecord(std::string_view record);

// Writes the statement for the record into statement (whose capacity is reused); with plan, also
// notes it there as the plan of the record's shape. See BuildInsertStatement.
void WriteStatement(std::string_view record, std::string_view terminalName, SqlDialect dialect,
                    bool skipExisting, StatementPlan* plan, std::string& statement);

}  // namespace zubk
