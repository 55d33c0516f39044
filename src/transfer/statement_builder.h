#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/sql_dialect.h"
#include "transfer/statement_forms.h"
#include "transfer/statement_plan.h"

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
    std::string m_terminalName;
    SqlDialect m_dialect;
    bool m_skipExisting;
    PlanCache<RecordShape::kKeys> m_plans;
};

}  // namespace zubk
