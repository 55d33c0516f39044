#include "transfer/statement_block.h"

#include <charconv>

namespace zubk {

namespace {

// The answer holds a few characters per statement; blocks are limited to far fewer statements
// than it has room for.
constexpr std::string_view kAnswerSize = "4000";

// MariaDB in its Oracle mode (sql_mode ORACLE), which is how the ORACLE form runs there: a
// compound statement whose body is a block in MariaDB's PL/SQL syntax, which may return a
// result set with a plain SELECT (MariaDB Knowledge Base, "SQL_MODE=ORACLE", "BEGIN END").
// START TRANSACTION and COMMIT are allowed inside it, as in a stored procedure. It starts with
// BEGIN NOT ATOMIC rather than DECLARE: MariaDB Connector/ODBC sends such a statement with its
// prepare and its execution in one round trip, but a DECLARE block with a round trip for each.
void AppendMariaDbOracleMode(std::span<const std::string> statements, bool commitsItself,
                             std::string& block) {
    block += "BEGIN NOT ATOMIC DECLARE r VARCHAR(";
    block += kAnswerSize;
    block += ") := ''; BEGIN ";
    if (commitsItself) {
        block += "START TRANSACTION; ";
    }
    for (const std::string& statement : statements) {
        block += statement;
        block += "; r := r || SQL%ROWCOUNT || ','; ";
    }
    if (commitsItself) {
        block += "COMMIT; ";
    }
    block += "SELECT r; END; END";
}

// MariaDB: BEGIN NOT ATOMIC ... END, a compound statement outside a stored program (MariaDB
// Knowledge Base, "BEGIN END"). MySQL has none and refuses it; the run then goes one statement
// at a time.
void AppendMariaDb(std::span<const std::string> statements, bool commitsItself,
                   std::string& block) {
    block += "BEGIN NOT ATOMIC DECLARE r VARCHAR(";
    block += kAnswerSize;
    block += ") DEFAULT ''; ";
    if (commitsItself) {
        block += "START TRANSACTION; ";
    }
    for (const std::string& statement : statements) {
        block += statement;
        block += "; SET r = CONCAT(r, ROW_COUNT(), ','); ";
    }
    if (commitsItself) {
        block += "COMMIT; ";
    }
    block += "SELECT r; END";
}

// Oracle: a PL/SQL anonymous block. A SELECT inside PL/SQL needs INTO (PLS-00428), so the
// answer leaves as an implicit result: a cursor opened on it and handed to
// DBMS_SQL.RETURN_RESULT (Oracle Database 12c and later; PL/SQL Packages and Types Reference,
// DBMS_SQL.RETURN_RESULT), which the Oracle ODBC driver returns as the statement's result set
// (Oracle Database Migration Guide 12c, "Using ODBC to Return Implicit Results"). An anonymous
// block is one statement to Oracle: an exception that leaves it rolls back all it did, and the
// driver's automatic commit commits it whole when it ends well (Oracle Database Concepts,
// "Statement-Level Atomicity"). So the block holds no COMMIT of its own: with automatic commit
// on, it commits itself; with it off, the caller commits.
void AppendOracle(std::span<const std::string> statements, std::string& block) {
    block += "DECLARE r VARCHAR2(";
    block += kAnswerSize;
    block += ") := ''; c SYS_REFCURSOR; BEGIN ";
    for (const std::string& statement : statements) {
        block += statement;
        block += "; r := r || SQL%ROWCOUNT || ','; ";
    }
    block += "OPEN c FOR SELECT r FROM DUAL; DBMS_SQL.RETURN_RESULT(c); END;";
}

// The session options the SQL Server block changes, as @@OPTIONS shows them (SQL Server docs,
// "@@OPTIONS" and "Server configuration: user options"): NOCOUNT 512, XACT_ABORT 16384. Both
// are put back as they were before the block ends, whether it commits or fails, so that every
// later statement of the session counts its rows again.
constexpr std::string_view kMsSqlRestoreOptions =
    "IF @zubk_options & 512 = 0 SET NOCOUNT OFF; "
    "IF @zubk_options & 16384 = 0 SET XACT_ABORT OFF; ";

// SQL Server: one T-SQL batch. NOCOUNT ON: the row counts of the statements would come as
// results of their own before the one row. XACT_ABORT ON: a failing statement dooms the whole
// transaction, as it ends the other forms; without it, most errors would end only the statement
// and the batch go on (SQL Server docs, "SET XACT_ABORT"). TRY...CATCH so that the options are
// put back also when a statement fails: the CATCH block rolls back, restores and re-raises the
// error with THROW (SQL Server 2012 and later; docs "TRY...CATCH", "THROW").
void AppendMsSql(std::span<const std::string> statements, bool commitsItself, std::string& block) {
    block += "DECLARE @zubk_options int = @@OPTIONS; DECLARE @r varchar(";
    block += kAnswerSize;
    block += ") = ''; SET NOCOUNT ON; SET XACT_ABORT ON; BEGIN TRY ";
    if (commitsItself) {
        block += "BEGIN TRANSACTION; ";
    }
    for (const std::string& statement : statements) {
        block += statement;
        block += "; SET @r = @r + CAST(@@ROWCOUNT AS varchar(20)) + ','; ";
    }
    if (commitsItself) {
        block += "COMMIT TRANSACTION; ";
    }
    block += "END TRY BEGIN CATCH IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION; ";
    block += kMsSqlRestoreOptions;
    block += "THROW; END CATCH; ";
    block += kMsSqlRestoreOptions;
    block += "SELECT @r;";
}

// The server that runs the block: the one reached, or else the one the dialect is named for.
ServerEngine BlockEngine(const BlockForm& form) {
    if (form.Engine != ServerEngine::Other) {
        return form.Engine;
    }
    switch (form.Dialect) {
        case SqlDialect::Oracle:
            return ServerEngine::Oracle;
        case SqlDialect::MsSql:
            return ServerEngine::SqlServer;
        case SqlDialect::MySql:
            break;
    }
    return ServerEngine::MariaDb;
}

}  // namespace

void BuildStatementBlock(std::span<const std::string> statements, const BlockForm& form,
                         std::string& block) {
    block.clear();
    std::size_t size = 400;
    for (const std::string& statement : statements) {
        size += statement.size() + 60;
    }
    block.reserve(size);
    switch (BlockEngine(form)) {
        case ServerEngine::Oracle:
            AppendOracle(statements, block);
            return;
        case ServerEngine::SqlServer:
            AppendMsSql(statements, form.CommitsItself, block);
            return;
        case ServerEngine::MariaDb:
        case ServerEngine::MySql:
        case ServerEngine::Other:
            break;
    }
    if (form.Dialect == SqlDialect::Oracle) {
        AppendMariaDbOracleMode(statements, form.CommitsItself, block);
    } else {
        AppendMariaDb(statements, form.CommitsItself, block);
    }
}

std::string_view RollbackAfterFailedBlock(const BlockForm& form) {
    switch (BlockEngine(form)) {
        case ServerEngine::Oracle:
            // Statement-level atomicity: a block that failed did nothing.
            return {};
        case ServerEngine::SqlServer:
            // ROLLBACK without a transaction is an error there (3903).
            return "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION";
        case ServerEngine::MariaDb:
        case ServerEngine::MySql:
        case ServerEngine::Other:
            break;
    }
    return "ROLLBACK";
}

std::optional<std::vector<std::int64_t>> ReadBlockAnswer(std::string_view answer,
                                                         std::size_t statementCount) {
    std::vector<std::int64_t> rows;
    rows.reserve(statementCount);
    while (!answer.empty()) {
        const std::size_t comma = answer.find(',');
        if (comma == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view entry = answer.substr(0, comma);
        answer.remove_prefix(comma + 1);
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
        if (entry.empty() || error != std::errc() || end != entry.data() + entry.size() ||
            value < 0) {
            return std::nullopt;
        }
        rows.push_back(value);
    }
    if (rows.size() != statementCount) {
        return std::nullopt;
    }
    return rows;
}

}  // namespace zubk
