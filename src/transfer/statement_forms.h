#pragma once

#include <algorithm>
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
    bool LesEmpty = false;        // a short record without a reader (never one of 33 bytes)
    bool DateDigits = false;      // the date is six digits: it never converts to NULL
    bool TimeDigits = false;      // the time likewise
    std::size_t BadgeLength = 0;  // of the badge without its trailing blanks and control bytes

    static constexpr std::size_t kBadgeLengths = 14;  // a badge has 13 columns
    static constexpr std::size_t kKeys = 8 * kBadgeLengths;
    // A number for the shape, below kKeys.
    // (Of a record of 33 bytes, whose reader is never empty.)
    std::size_t Key() const;
};

RecordShape ShapeOf(std::string_view record);

// Whether the record's fields need neither conversion nor doubled apostrophes: no apostrophe and
// no byte above 0x7F, as nearly every record. Two reductions without an early exit, which the
// compiler turns into vector instructions.
inline bool IsPlainRecord(std::string_view record) {
    unsigned char high = 0;
    unsigned char apostrophes = 0;
    for (const char c : record) {
        high |= static_cast<unsigned char>(c);
        apostrophes |= static_cast<unsigned char>(c == '\'');
    }
    return high < 0x80 && apostrophes == 0;
}

// The shape of a record of 33 bytes (see ShapeOf), which every record of a run takes: inline,
// so that the builder fuses it with the rest of its look at the record.
inline RecordShape ShapeOfWholeRecord(const char* record) {
    const auto allDigits = [record](std::size_t first, std::size_t count) {
        bool other = false;
        for (std::size_t i = first; i < first + count; ++i) {
            other |= static_cast<unsigned>(static_cast<unsigned char>(record[i]) - '0') > 9U;
        }
        return !other;
    };
    RecordShape shape;
    shape.DateDigits = allDigits(0, 6);
    shape.TimeDigits = allDigits(6, 6);
    shape.LesDigits = allDigits(15, 2);
    std::size_t badgeEnd = 32;
    while (badgeEnd >= 20 && static_cast<unsigned char>(record[badgeEnd - 1]) <= ' ') {
        --badgeEnd;
    }
    shape.BadgeLength = badgeEnd - 19;
    return shape;
}

inline std::size_t RecordShape::Key() const {
    const std::size_t flags =
        (LesDigits ? 1U : 0U) | (DateDigits ? 2U : 0U) | (TimeDigits ? 4U : 0U);
    return flags * kBadgeLengths + std::min(BadgeLength, kBadgeLengths - 1);
}

// Writes the statement for the record into statement (whose capacity is reused); with plan, also
// notes it there as the plan of the record's shape. See BuildInsertStatement.
void WriteStatement(std::string_view record, std::string_view terminalName, SqlDialect dialect,
                    bool skipExisting, StatementPlan* plan, std::string& statement);

}  // namespace zubk
