#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/sql_dialect.h"

namespace zubk {

// Builds one block that executes the statements in order and whose only result is one row with
// one text: per statement the rows it inserted, each followed by a comma ("1,0,2,"). The first
// statement that fails ends the block with its own error, as a request to cancel does: no
// handler inside the block catches anything, so that a cancel is never taken for one
// statement's failure while the block goes on. The statements are the statement builder's
// own: every value in them is quoted already, and the block carries them as SQL, never inside
// a string, so they need no further escaping.
//   ORACLE: a PL/SQL anonymous block (DECLARE ... BEGIN ... END;)
//   MySQL:  BEGIN NOT ATOMIC ... END (MariaDB only)
//   MSSQL:  one T-SQL batch with XACT_ABORT ON
// The block commits nothing by itself; the caller runs it inside a transaction and rolls it
// back when it fails.
std::string BuildStatementBlock(std::span<const std::string> statements, SqlDialect dialect);

// Reads a block's answer: per statement the rows it inserted. Nothing when the answer does not
// hold exactly statementCount entries.
std::optional<std::vector<std::int64_t>> ReadBlockAnswer(std::string_view answer,
                                                         std::size_t statementCount);

}  // namespace zubk
