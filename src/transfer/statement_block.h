#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/server_engine.h"
#include "common/sql_dialect.h"

namespace zubk {

// How a block of statements is written: for which server, in which dialect, and whether it
// commits itself.
struct BlockForm {
    ServerEngine Engine = ServerEngine::Other;
    SqlDialect Dialect = SqlDialect::Oracle;
    // The block holds its own transaction and commits it: one round trip. Otherwise it runs in
    // the caller's transaction (automatic commit off) and the caller commits, so that a block
    // whose answer is lost before that COMMIT is known to be rolled back.
    bool CommitsItself = false;
};

// Writes into block the statements as one block whose only result is one row with one text:
// per statement the rows it inserted, each followed by a comma ("1,0,2,"). The first statement
// that fails ends the block with its own error, as a request to cancel does: no handler inside
// the block catches anything for good, so that a cancel is never taken for one statement's
// failure while the block goes on. The statements are the statement builder's own: every value
// in them is quoted already, and the block carries them as SQL, never inside a string, so they
// need no further escaping. The form for each server is in statement_block.cpp, with the
// documentation that makes it valid there. block's capacity is reused.
void BuildStatementBlock(std::span<const std::string> statements, const BlockForm& form,
                         std::string& block);

// The statement that ends a transaction that a failed block of this form may have left open;
// empty when the server ends it by itself.
std::string_view RollbackAfterFailedBlock(const BlockForm& form);

// Reads a block's answer: per statement the rows it inserted. Nothing when the answer does not
// hold exactly statementCount entries.
std::optional<std::vector<std::int64_t>> ReadBlockAnswer(std::string_view answer,
                                                         std::size_t statementCount);

}  // namespace zubk
