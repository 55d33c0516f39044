#include "transfer/statement_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/statement_builder.h"

namespace zubk {
namespace {

// Two records, the second with an apostrophe in its badge: the statements carry it doubled,
// and the block carries the statements as they are.
const std::vector<std::string> kStatements = {
    "INSERT INTO T(A) SELECT DISTINCT 'ZutCtrl', '0000004711'from Z where zzstcd =  '121'",
    "INSERT INTO T(A) SELECT DISTINCT 'ZutCtrl', 'O''Neil    'from Z where zzstcd =  '122'",
};

std::string Block(ServerEngine engine, SqlDialect dialect, bool commitsItself) {
    std::string block = "left from an earlier block";
    BuildStatementBlock(kStatements, BlockForm{engine, dialect, commitsItself}, block);
    return block;
}

// The form the tests run: MariaDB in its Oracle mode, where a block may end with a plain
// SELECT and hold START TRANSACTION and COMMIT.
TEST(BuildStatementBlock, MariaDbInOracleModeCollectsTheRowCountsAndMayCommitItself) {
    const std::string body = kStatements[0] + "; r := r || SQL%ROWCOUNT || ','; " + kStatements[1] +
                             "; r := r || SQL%ROWCOUNT || ','; ";
    EXPECT_EQ(
        Block(ServerEngine::MariaDb, SqlDialect::Oracle, false),
        "BEGIN NOT ATOMIC DECLARE r VARCHAR(4000) := ''; BEGIN " + body + "SELECT r; END; END");
    EXPECT_EQ(Block(ServerEngine::MariaDb, SqlDialect::Oracle, true),
              "BEGIN NOT ATOMIC DECLARE r VARCHAR(4000) := ''; BEGIN START TRANSACTION; " + body +
                  "COMMIT; SELECT r; END; END");
}

TEST(BuildStatementBlock, MariaDbFormIsBeginNotAtomicThatCollectsTheRowCounts) {
    const std::string body = kStatements[0] + "; SET r = CONCAT(r, ROW_COUNT(), ','); " +
                             kStatements[1] + "; SET r = CONCAT(r, ROW_COUNT(), ','); ";
    EXPECT_EQ(Block(ServerEngine::MariaDb, SqlDialect::MySql, false),
              "BEGIN NOT ATOMIC DECLARE r VARCHAR(4000) DEFAULT ''; " + body + "SELECT r; END");
    EXPECT_EQ(Block(ServerEngine::MariaDb, SqlDialect::MySql, true),
              "BEGIN NOT ATOMIC DECLARE r VARCHAR(4000) DEFAULT ''; START TRANSACTION; " + body +
                  "COMMIT; SELECT r; END");
}

// Oracle, checked against its documentation only (no Oracle server in the tests):
// - PL/SQL Language Reference, "SELECT INTO Statement": a query in PL/SQL needs INTO, so the
//   answer cannot end the block as a plain SELECT (PLS-00428);
// - PL/SQL Packages and Types Reference, DBMS_SQL.RETURN_RESULT (12c and later): hands an open
//   cursor to the client as an implicit result, which the Oracle ODBC driver returns as the
//   statement's result set (Oracle Database Migration Guide 12c, "Using ODBC to Return
//   Implicit Results with DBMS_SQL.RETURN_RESULT");
// - Database Concepts, "Statement-Level Atomicity": the block is one statement; an exception
//   that leaves it undoes all it did, so it needs no COMMIT or ROLLBACK of its own: the
//   driver's automatic commit commits it, or the caller does.
TEST(BuildStatementBlock, OracleFormReturnsItsRowCountsAsAnImplicitResult) {
    const std::string expected = "DECLARE r VARCHAR2(4000) := ''; c SYS_REFCURSOR; BEGIN " +
                                 kStatements[0] + "; r := r || SQL%ROWCOUNT || ','; " +
                                 kStatements[1] +
                                 "; r := r || SQL%ROWCOUNT || ','; OPEN c FOR SELECT r FROM DUAL; "
                                 "DBMS_SQL.RETURN_RESULT(c); END;";
    EXPECT_EQ(Block(ServerEngine::Oracle, SqlDialect::Oracle, false), expected);
    EXPECT_EQ(Block(ServerEngine::Oracle, SqlDialect::Oracle, true), expected);
    // Reached through a driver that reports another product: the dialect's own server.
    EXPECT_EQ(Block(ServerEngine::Other, SqlDialect::Oracle, true), expected);
    EXPECT_EQ(RollbackAfterFailedBlock(BlockForm{ServerEngine::Oracle, SqlDialect::Oracle, true}),
              "");
}

// SQL Server, checked against its documentation only (no SQL Server in the tests):
// - "@@OPTIONS": the session's SET options as bits, NOCOUNT 512 and XACT_ABORT 16384
//   ("Server configuration: user options"); kept in a variable before the block changes them;
// - "SET NOCOUNT": ON, so that the statements' row counts do not come before the one result;
// - "SET XACT_ABORT": ON, so that a failing statement dooms the transaction instead of only
//   ending itself;
// - "TRY...CATCH" and "THROW" (2012 and later): a failing statement goes to the CATCH block,
//   which rolls back (XACT_STATE -1 allows nothing else), puts both options back and raises
//   the same error again; THROW ends the batch;
// - both options are put back after the TRY block too: the session is as the block found it,
//   whether it commits or fails (a later statement reads its row count again).
TEST(BuildStatementBlock, SqlServerFormIsOneBatchThatPutsTheSessionBackInBothOutcomes) {
    const std::string restore =
        "IF @zubk_options & 512 = 0 SET NOCOUNT OFF; IF @zubk_options & 16384 = 0 SET "
        "XACT_ABORT OFF; ";
    const std::string body =
        kStatements[0] + "; SET @r = @r + CAST(@@ROWCOUNT AS varchar(20)) + ','; " +
        kStatements[1] + "; SET @r = @r + CAST(@@ROWCOUNT AS varchar(20)) + ','; ";
    const std::string head =
        "DECLARE @zubk_options int = @@OPTIONS; DECLARE @r varchar(4000) = ''; SET NOCOUNT ON; "
        "SET XACT_ABORT ON; BEGIN TRY ";
    const std::string tail = "END TRY BEGIN CATCH IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION; " +
                             restore + "THROW; END CATCH; " + restore + "SELECT @r;";
    EXPECT_EQ(Block(ServerEngine::SqlServer, SqlDialect::MsSql, false), head + body + tail);
    EXPECT_EQ(Block(ServerEngine::SqlServer, SqlDialect::MsSql, true),
              head + "BEGIN TRANSACTION; " + body + "COMMIT TRANSACTION; " + tail);
    // The options are put back on both ways out: once in the CATCH block, once after it.
    const std::string block = Block(ServerEngine::SqlServer, SqlDialect::MsSql, true);
    const std::size_t inCatch = block.find("BEGIN CATCH");
    EXPECT_NE(block.find(restore, inCatch), std::string::npos);
    EXPECT_NE(block.find(restore, block.find("END CATCH")), std::string::npos);
    // ROLLBACK without a transaction is an error there (3903).
    EXPECT_EQ(RollbackAfterFailedBlock(BlockForm{ServerEngine::SqlServer, SqlDialect::MsSql, true}),
              "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
}

// No form catches an error for good: a handler that goes on would take a cancelled statement
// for a failed one and let the block go on to the next. The SQL Server form's CATCH block
// only rolls back, puts the session back and raises the error again.
TEST(BuildStatementBlock, NoFormGoesOnAfterAnError) {
    for (const ServerEngine engine : {ServerEngine::MariaDb, ServerEngine::Oracle}) {
        for (const SqlDialect dialect : {SqlDialect::Oracle, SqlDialect::MySql}) {
            const std::string block = Block(engine, dialect, true);
            for (const char* handler : {"EXCEPTION", "HANDLER", "CATCH"}) {
                EXPECT_EQ(block.find(handler), std::string::npos) << block;
            }
        }
    }
    const std::string msSql = Block(ServerEngine::SqlServer, SqlDialect::MsSql, true);
    const std::string catchBlock = msSql.substr(
        msSql.find("BEGIN CATCH"), msSql.find("END CATCH") - msSql.find("BEGIN CATCH"));
    EXPECT_NE(catchBlock.find("THROW;"), std::string::npos);
}

// The builder's statements go into the block unchanged, in every dialect: a record with an
// apostrophe is quoted once, by the statement builder.
TEST(BuildStatementBlock, CarriesTheBuildersStatementsVerbatim) {
    const std::string record = "3112052359590070112O'Neil     1";
    for (const char* system : {"ORACLE", "MSSQL", "MySQL"}) {
        SCOPED_TRACE(system);
        const SqlDialect dialect = *DialectFor(system);
        std::vector<std::string> statements(3);
        for (std::string& statement : statements) {
            BuildInsertStatement(record + "  ", "Zut'Ctrl", dialect, false, statement);
        }
        std::string block;
        BuildStatementBlock(statements, BlockForm{ServerEngine::Other, dialect, false}, block);
        std::size_t found = 0;
        for (std::size_t at = block.find(statements[0]); at != std::string::npos;
             at = block.find(statements[0], at + 1)) {
            ++found;
        }
        EXPECT_EQ(found, 3U);
        EXPECT_NE(statements[0].find("'O''Neil"), std::string::npos) << statements[0];
        EXPECT_EQ(block.find("O''''Neil"), std::string::npos);
    }
}

TEST(ReadBlockAnswer, ReadsTheRowsAndRefusesAnythingElse) {
    EXPECT_EQ(ReadBlockAnswer("1,0,12,", 3), (std::vector<std::int64_t>{1, 0, 12}));
    struct Case {
        std::string_view Answer;
        std::size_t Count;
    };
    for (const Case& bad : {Case{"1,0,", 3}, Case{"1,0,1,", 2}, Case{"1,0", 2}, Case{"", 1},
                            Case{"1,,", 2}, Case{"E,", 1}, Case{"-1,", 1}, Case{"1 ,", 1}}) {
        EXPECT_FALSE(ReadBlockAnswer(bad.Answer, bad.Count)) << bad.Answer;
    }
}

}  // namespace
}  // namespace zubk
