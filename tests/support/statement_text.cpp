#include "support/statement_text.h"

#include "common/sql_dialect.h"

namespace zubk {

std::string BuildInsertStatement(std::string_view record, std::string_view terminalName,
                                 std::string_view dbSystem, bool skipExisting) {
    std::string statement;
    if (const auto dialect = DialectFor(dbSystem)) {
        BuildInsertStatement(record, terminalName, *dialect, skipExisting, statement);
    }
    return statement;
}

}  // namespace zubk
