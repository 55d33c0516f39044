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

TEST(BuildStatementBlock, OracleFormIsAnAnonymousBlockThatCollectsTheRowCounts) {
    EXPECT_EQ(BuildStatementBlock(kStatements, SqlDialect::Oracle),
              "DECLARE r VARCHAR(4000) := ''; BEGIN " + kStatements[0] +
                  "; r := r || SQL%ROWCOUNT || ','; " + kStatements[1] +
                  "; r := r || SQL%ROWCOUNT || ','; SELECT r; END;");
}

TEST(BuildStatementBlock, MySqlFormIsBeginNotAtomicThatCollectsTheRowCounts) {
    EXPECT_EQ(BuildStatementBlock(kStatements, SqlDialect::MySql),
              "BEGIN NOT ATOMIC DECLARE r VARCHAR(4000) DEFAULT ''; " + kStatements[0] +
                  "; SET r = CONCAT(r, ROW_COUNT(), ','); " + kStatements[1] +
                  "; SET r = CONCAT(r, ROW_COUNT(), ','); SELECT r; END");
}

TEST(BuildStatementBlock, MsSqlFormIsOneBatchThatStopsAtTheFirstError) {
    EXPECT_EQ(BuildStatementBlock(kStatements, SqlDialect::MsSql),
              "SET NOCOUNT ON; SET XACT_ABORT ON; DECLARE @r varchar(4000) = ''; " +
                  kStatements[0] + "; SET @r = @r + CAST(@@ROWCOUNT AS varchar(20)) + ','; " +
                  kStatements[1] +
                  "; SET @r = @r + CAST(@@ROWCOUNT AS varchar(20)) + ','; SELECT @r;");
}

// No handler in any form: a handler would take a cancelled statement for a failed one and let
// the block go on to the next.
TEST(BuildStatementBlock, NoFormCatchesAnError) {
    for (const SqlDialect dialect : {SqlDialect::Oracle, SqlDialect::MySql, SqlDialect::MsSql}) {
        const std::string block = BuildStatementBlock(kStatements, dialect);
        for (const char* handler : {"EXCEPTION", "HANDLER", "CATCH"}) {
            EXPECT_EQ(block.find(handler), std::string::npos) << block;
        }
    }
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
        const std::string block = BuildStatementBlock(statements, dialect);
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
