/*
 * Builds insert statements either from scratch through WriteStatement or, for plain records of 33
 * bytes, through a plan cache keyed by the record's shape, so that later records of that shape
 * follow the first one's statement.
 */
#include "transfer/statement_builder.h"

#include "transfer/booking_record.h"

namespace zubk {

void BuildInsertStatement(std::string_view record, std::string_view terminalName,
                          SqlDialect dialect, bool skipExisting, std::string& statement) {
    WriteStatement(record, terminalName, dialect, skipExisting, nullptr, statement);
}

InsertStatementBuilder::InsertStatementBuilder(std::string_view terminalName, SqlDialect dialect,
                                               bool skipExisting)
    : m_terminalName(terminalName), m_dialect(dialect), m_skipExisting(skipExisting) {}

void InsertStatementBuilder::Build(std::string_view record, std::string& statement) {
    const auto write = [this](std::string_view bytes, StatementPlan* plan, std::string& out) {
        WriteStatement(bytes, m_terminalName, m_dialect, m_skipExisting, plan, out);
    };
    // Only plain records of 33 bytes share a plan, because their shape alone decides the
    // statement; any other record is written in full, without a plan.
    if (record.size() != kBookingRecordLength || !IsPlainRecord(record)) {
        write(record, nullptr, statement);
        return;
    }
    // The key, below kKeys, picks the shape's plan; write, when handed a plan, notes the statement
    // into it.
    m_plans.Build(record, ShapeOfWholeRecord(record.data()).Key(), write, statement);
}

}  // namespace zubk
