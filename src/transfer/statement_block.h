#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/sql_dialect.h"

namespace zubk {

// Builds one block that executes the statements in order, each in a handler of its own, so
// that a failing statement does not stop the others, and whose only result is one row with one
// text: per statement its rows inserted, or "E" when it failed, each followed by a comma
// ("1,0,E,"). The statements are the statement builder's own: every value in them is quoted
// already, and the block carries them as SQL, never inside a string, so they need no further
// escaping.
//   ORACLE: a PL/SQL anonymous block (DECLARE ... BEGIN ... EXCEPTION WHEN OTHERS ... END;)
//   MySQL:  BEGIN NOT ATOMIC ... END, with an exit handler per statement (MariaDB only)
//   MSSQL:  one T-SQL batch with TRY ... CATCH per statement
// The block commits nothing by itself; the caller runs it inside a transaction.
std::string BuildStatementBlock(std::span<const std::string> statements, SqlDialect dialect);

// Reads a block's answer: per statement the rows it inserted, or nothing when it failed.
// Nothing at all when the answer does not hold exactly statementCount entries.
std::optional<std::vector<std::optional<std::int64_t>>> ReadBlockAnswer(std::string_view answer,
                                                                        std::size_t statementCount);

}  // namespace zubk
