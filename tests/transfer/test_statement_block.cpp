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

TEST(BuildStatementBlock, OracleFormIsAnAnonymousBlockWithAHandlerPerStatement) {
    EXPECT_EQ(BuildStatementBlock(kStatements, SqlDialect::Oracle),
              "DECLARE r VARCHAR(4000) := ''; BEGIN "
              "BEGIN " +
                  kStatements[0] +
                  "; r := r || SQL%ROWCOUNT || ','; EXCEPTION WHEN OTHERS THEN r := r || 'E,'; "
                  "END; "
                  "BEGIN " +
                  kStatements[1] +
                  "; r := r || SQL%ROWCOUNT || ','; EXCEPTION WHEN OTHERS THEN r := r || 'E,'; "
                  "END; "
                  "SELECT r; END;");
}

TEST(BuildStatementBlock, MySqlFormIsBeginNotAtomicWithAnExitHandlerPerStatement) {
    EXPECT_EQ(BuildStatementBlock(kStatements, SqlDialect::MySql),
              "BEGIN NOT ATOMIC DECLARE r VARCHAR(4000) DEFAULT ''; "
              "BEGIN DECLARE EXIT HANDLER FOR SQLEXCEPTION SET r = CONCAT(r, 'E,'); " +
                  kStatements[0] +
                  "; SET r = CONCAT(r, ROW_COUNT(), ','); END; "
                  "BEGIN DECLARE EXIT HANDLER FOR SQLEXCEPTION SET r = CONCAT(r, 'E,'); " +
                  kStatements[1] +
                  "; SET r = CONCAT(r, ROW_COUNT(), ','); END; "
                  "SELECT r; END");
}

TEST(BuildStatementBlock, MsSqlFormIsOneBatchWithTryCatchPerStatement) {
    const std::string tail =
        "; SET @r = @r + CAST(@@ROWCOUNT AS varchar(20)) + ',' END TRY BEGIN CATCH SET @r = @r "
        "+ 'E,' END CATCH; ";
    EXPECT_EQ(BuildStatementBlock(kStatements, SqlDialect::MsSql),
              "SET NOCOUNT ON; SET XACT_ABORT OFF; DECLARE @r varchar(4000) = ''; "
              "BEGIN TRY " +
                  kStatements[0] + tail + "BEGIN TRY " + kStatements[1] + tail + "SELECT @r;");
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

TEST(ReadBlockAnswer, ReadsRowsAndFailuresAndRefusesAnythingElse) {
    using Rows = std::vector<std::optional<std::int64_t>>;
    EXPECT_EQ(ReadBlockAnswer("1,0,E,12,", 4), (Rows{1, 0, std::nullopt, 12}));
    struct Case {
        std::string_view Answer;
        std::size_t Count;
    };
    for (const Case& bad : {Case{"1,0,", 3}, Case{"1,0,1,", 2}, Case{"1,0", 2}, Case{"", 1},
                            Case{"1,,", 2}, Case{"x,", 1}, Case{"-1,", 1}, Case{"1 ,", 1}}) {
        EXPECT_FALSE(ReadBlockAnswer(bad.Answer, bad.Count)) << bad.Answer;
    }
}

}  // namespace
}  // namespace zubk
