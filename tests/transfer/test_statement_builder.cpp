#include "transfer/statement_builder.h"
#include "transfer/statement_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/statement_text.h"

namespace zubk {
namespace {

constexpr std::string_view kRecord = "31120523595900701120000004711   1";

constexpr std::string_view kHead =
    "INSERT INTO QXSYSTEM.Qxs402Zpk(ZpkTrm, ZpkLes, ZpkDtm, ZpkUhr, ZpkAsw, ZpkZus,  ZpkFcd, "
    "ZpkMld, ZpkDat, ZpkLfd) SELECT DISTINCT ";

std::string Oracle(std::string_view record, std::string_view terminal = "ZutCtrl") {
    return BuildInsertStatement(record, terminal, "ORACLE");
}

std::string MsSql(std::string_view record, std::string_view terminal = "ZutCtrl") {
    return BuildInsertStatement(record, terminal, "MSSQL");
}

TEST(BuildInsertStatement, OracleFormOfTheWorkedExample) {
    EXPECT_EQ(Oracle(kRecord),
              std::string(kHead) +
                  "'ZutCtrl', 01, to_date('311205','ddmmyy'), to_date('235959','hh24miss'), "
                  "'0000004711', zzsnum, NULL, NULL, SYSDATE, '007'from qxsystem.qxs405Zzs where "
                  "zzstcd =  '121'");
}

TEST(BuildInsertStatement, MsSqlFormOfTheWorkedExample) {
    EXPECT_EQ(MsSql(kRecord),
              std::string(kHead) +
                  "'ZutCtrl', 01, CONVERT(DATETIME, CONVERT(varchar(10), CONVERT(DATETIME, "
                  "'31.12.05', 4), 120), 120), CONVERT(DATETIME, CONVERT(varchar(10), "
                  "CONVERT(datetime, '01.12.05', 4), 120) + ' 23:59:59', 120), '0000004711', "
                  "zzsnum, NULL, NULL, GETDATE(), '007'from qxsystem.qxs405Zzs where zzstcd =  "
                  "'121'");
}

TEST(BuildInsertStatement, MySqlFormOfTheWorkedExample) {
    EXPECT_EQ(BuildInsertStatement(kRecord, "ZutCtrl", "MySQL"),
              std::string(kHead) +
                  "'ZutCtrl', 01, STR_TO_DATE('311205','%d%m%y'), "
                  "STR_TO_DATE('011205235959','%d%m%y%H%i%s'), '0000004711', zzsnum, NULL, NULL, "
                  "NOW(), '007'from qxsystem.qxs405Zzs where zzstcd =  '121'");
}

// MySQL and MariaDB connections run with NO_BACKSLASH_ESCAPES, so a backslash is an ordinary
// character in every form and only apostrophes are doubled.
TEST(BuildInsertStatement, EveryFormDoublesApostrophesAndLeavesBackslashesAlone) {
    const std::string record =
        "3112052359590070112"
        "a\\'b\\        "
        "1";
    const std::string statement = BuildInsertStatement(record, "Zut\\'Ctrl", "MySQL");
    EXPECT_NE(statement.find("SELECT DISTINCT 'Zut\\''Ctrl', 01"), std::string::npos) << statement;
    EXPECT_NE(statement.find("), 'a\\''b\\', zzsnum"), std::string::npos) << statement;
    EXPECT_NE(Oracle(record, "Zut\\Ctrl").find("'Zut\\Ctrl'"), std::string::npos);
    EXPECT_NE(Oracle(record).find("'a\\''b\\', zzsnum"), std::string::npos);
}

// The record is code page 1252, the statement UTF-8; the terminal name is UTF-8 already.
TEST(BuildInsertStatement, WritesEveryRecordFieldFromCodePage1252InUtf8) {
    struct Case {
        const char* name;
        std::string identifier;
        std::string written;
    };
    const Case cases[] = {
        {"letters", "\xE4\xF6\xFC\xDF\xE9\xC4\xD6\xDC",
         "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\x84\xC3\x96\xC3\x9C"},
        {"the euro sign and typographic quotes", "\x80\x84\x93",
         "\xE2\x82\xAC\xE2\x80\x9E\xE2\x80\x9C"},
        {"bytes that look like UTF-8", "\xC3\xA4", "\xC3\x83\xC2\xA4"},
        {"bytes that code page 1252 leaves unassigned", "\x81\x8D\x8F\x90\x9D",
         "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"an apostrophe after a lead byte of another code page", "\xBF'x", "\xC2\xBF''x"},
    };
    for (const Case& c : cases) {
        const std::string record =
            "3112052359590070112" + c.identifier + std::string(13 - c.identifier.size(), ' ') + "1";
        EXPECT_NE(Oracle(record).find("), '" + c.written + "', zzsnum"), std::string::npos)
            << c.name << "\n"
            << Oracle(record);
    }
    const std::string fields =
        "\xE4"
        "11205235959\xB0"
        "07\xA7"
        "1\xDC"
        "2"
        "x            "
        "\xFC";
    EXPECT_EQ(Oracle(fields, "Z\xC3\xBCrich-T\xC3\xBCr"),
              std::string(kHead) +
                  "'Z\xC3\xBCrich-T\xC3\xBCr', '\xC2\xA7"
                  "1', to_date('\xC3\xA4"
                  "11205','ddmmyy'), "
                  "to_date('235959','hh24miss'), 'x', zzsnum, NULL, NULL, SYSDATE, '\xC2\xB0"
                  "07'from "
                  "qxsystem.qxs405Zzs where zzstcd =  '\xC3\x9C"
                  "2\xC3\xBC'");
}

TEST(BuildInsertStatement, NoStatementForADatabaseSystemWithoutForm) {
    for (const std::string_view dbSystem :
         {"MYSQL", "mysql", "oracle", "mssql", "ORACLE ", "", "DB2"}) {
        EXPECT_EQ(BuildInsertStatement(kRecord, "ZutCtrl", dbSystem), "") << dbSystem;
    }
}

TEST(BuildInsertStatement, AnIdentifierOfBlanksIsAnEmptyLiteral) {
    const std::string record =
        "311205235959007011"
        "2"
        "             "
        "1";
    EXPECT_NE(Oracle(record).find("'hh24miss'), '', zzsnum"), std::string::npos);
}

TEST(BuildInsertStatement, TrailingControlCharactersLeaveTheIdentifier) {
    const std::string record = "31120523595900701120000004711\t\r\n1";
    EXPECT_NE(Oracle(record).find("'0000004711', zzsnum"), std::string::npos);
    // Bytes above 0x7F are identifier bytes, not blanks.
    const std::string latin = "311205235959007011200000047\xE4\xA0   1";
    EXPECT_NE(Oracle(latin).find("'00000047\xC3\xA4\xC2\xA0', zzsnum"), std::string::npos);
}

// The record loop passes only records of 33 bytes; the builder still keeps to the columns.
TEST(BuildInsertStatement, AShortRecordGivesTheFieldsItHas) {
    const std::string_view record = kRecord.substr(0, 20);  // the identifier's first byte
    EXPECT_EQ(Oracle(record),
              std::string(kHead) +
                  "'ZutCtrl', 01, to_date('311205','ddmmyy'), to_date('235959','hh24miss'), "
                  "'0', zzsnum, NULL, NULL, SYSDATE, '007'from qxsystem.qxs405Zzs where zzstcd "
                  "=  '12'");
}

TEST(BuildInsertStatement, AnEmptyRecordGivesAStatementOfEmptyFields) {
    EXPECT_EQ(Oracle(""), std::string(kHead) +
                              "'ZutCtrl', , to_date('','ddmmyy'), to_date('','hh24miss'), '', "
                              "zzsnum, NULL, NULL, SYSDATE, ''from qxsystem.qxs405Zzs where "
                              "zzstcd =  ''");
    EXPECT_EQ(MsSql(""), std::string(kHead) +
                             "'ZutCtrl', , CONVERT(DATETIME, CONVERT(varchar(10), "
                             "CONVERT(DATETIME, '..', 4), 120), 120), CONVERT(DATETIME, "
                             "CONVERT(varchar(10), CONVERT(datetime, '01..', 4), 120) + ' ::', "
                             "120), '', zzsnum, NULL, NULL, GETDATE(), ''from "
                             "qxsystem.qxs405Zzs where zzstcd =  ''");
}

// Values from the file or the command line must never be read as SQL.
TEST(BuildInsertStatement, ApostrophesAreDoubledInEveryQuotedValue) {
    struct Case {
        const char* name;
        std::string record;
        std::string terminal;
        std::string oracleFragment;
        std::string msSqlFragment;
    };
    const Case cases[] = {
        {"terminal name", std::string(kRecord), "Zut'Ctrl", "SELECT DISTINCT 'Zut''Ctrl', 01",
         "SELECT DISTINCT 'Zut''Ctrl', 01"},
        {"identifier",
         "3112052359590070112"
         "00'); DROP   "
         "1",
         "T", "'00''); DROP', zzsnum", "'00''); DROP', zzsnum"},
        {"lfd text", "311205235959'0701120000004711   1", "T", "SYSDATE, '''07'from",
         "GETDATE(), '''07'from"},
        {"code and suffix", "31120523595900701'20000004711   '", "T", "zzstcd =  '''2'''",
         "zzstcd =  '''2'''"},
        {"date", "3'1205235959007011200000047111111", "T", "to_date('3''1205','ddmmyy')",
         "CONVERT(DATETIME, '3''.12.05', 4)"},
        {"time", "31120523'95900701120000004711   1", "T", "to_date('23''959','hh24miss')",
         "+ ' 23:''9:59', 120)"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(Oracle(c.record, c.terminal).find(c.oracleFragment), std::string::npos)
            << c.name << "\n"
            << Oracle(c.record, c.terminal);
        EXPECT_NE(MsSql(c.record, c.terminal).find(c.msSqlFragment), std::string::npos)
            << c.name << "\n"
            << MsSql(c.record, c.terminal);
    }
}

TEST(BuildInsertStatement, ANonNumericLesTextBecomesAQuotedLiteral) {
    struct Case {
        std::string_view les;
        std::string_view written;
    };
    const Case cases[] = {
        {"01", ", 01, to_date"},   {"9", ", 9, to_date"},      {"A1", ", 'A1', to_date"},
        {" 1", ", ' 1', to_date"}, {"'-", ", '''-', to_date"}, {"-1", ", '-1', to_date"},
    };
    for (const Case& c : cases) {
        std::string record = "311205235959007" + std::string(c.les);
        if (c.les.size() == 2) {
            record += "120000004711   1";
        }
        EXPECT_NE(Oracle(record).find(c.written), std::string::npos) << c.les << "\n"
                                                                     << Oracle(record);
    }
}

TEST(BuildInsertStatement, ReusesTheCallersBuffer) {
    std::string statement = "left over";
    BuildInsertStatement(kRecord, "ZutCtrl", SqlDialect::Oracle, false, statement);
    EXPECT_EQ(statement, Oracle(kRecord));
    BuildInsertStatement(kRecord, "ZutCtrl", SqlDialect::Oracle, true, statement);
    EXPECT_EQ(statement, BuildInsertStatement(kRecord, "ZutCtrl", "ORACLE", true));
}

// SKIP_EXISTING: the long-standing statement, then the check that no row holds the booking as
// the insert would store it: every text byte for byte and every column null-safe. The worked
// example with a badge of blanks and an apostrophe in the running number.
constexpr std::string_view kBlankBadgeRecord = "311205235959'070112             1";

// Oracle: NLSSORT(..., 'NLS_SORT=BINARY') compares texts as their bytes whatever NLS_COMP or
// the column's collation (SQL Language Reference, "NLSSORT"); an empty text is NULL there.
std::string OracleSameText(std::string_view column, std::string_view value) {
    const std::string c(column);
    const std::string v(value);
    return "((" + c + " = " + v + " AND NLSSORT(" + c + ", 'NLS_SORT=BINARY') = NLSSORT(" + v +
           ", 'NLS_SORT=BINARY')) OR (" + c + " IS NULL AND " + v + " IS NULL))";
}
std::string ForTheCodesRow(std::string_view value) {
    return "CASE WHEN qxs405Zzs.zzsnum IS NOT NULL THEN " + std::string(value) + " END";
}
std::string NullSafe(std::string_view column, std::string_view value) {
    const std::string c(column);
    const std::string v(value);
    return "(" + c + " = " + v + " OR (" + c + " IS NULL AND " + v + " IS NULL))";
}

TEST(BuildInsertStatement, SkipExistingAddsTheCheckToTheOracleForm) {
    const std::string date = ForTheCodesRow("to_date('311205','ddmmyy')");
    const std::string time = ForTheCodesRow("to_date('235959','hh24miss')");
    // A date and a time of six digits never convert to NULL: plain "=", which the index serves.
    const std::string sameDateAndTime =
        "ZpkDtm = " + date + " AND (to_char(ZpkUhr,'hh24miss') = to_char(" + time + ",'hh24miss'))";
    EXPECT_EQ(BuildInsertStatement(kRecord, "ZutCtrl", "ORACLE", true),
              Oracle(kRecord) + " AND NOT EXISTS (SELECT 1 FROM QXSYSTEM.Qxs402Zpk WHERE " +
                  OracleSameText("ZpkTrm", "'ZutCtrl'") + " AND ZpkLes = 01 AND " +
                  sameDateAndTime + " AND " + OracleSameText("ZpkAsw", "'0000004711'") + " AND " +
                  OracleSameText("ZpkLfd", "'007'") + ")");
    EXPECT_EQ(BuildInsertStatement(kBlankBadgeRecord, "Zut'Ctrl", "ORACLE", true),
              std::string(kHead) +
                  "'Zut''Ctrl', 01, to_date('311205','ddmmyy'), to_date('235959','hh24miss'), "
                  "'', zzsnum, NULL, NULL, SYSDATE, '''07'from qxsystem.qxs405Zzs where zzstcd "
                  "=  '121' AND NOT EXISTS (SELECT 1 FROM QXSYSTEM.Qxs402Zpk WHERE " +
                  OracleSameText("ZpkTrm", "'Zut''Ctrl'") + " AND ZpkLes = 01 AND " +
                  sameDateAndTime + " AND " + OracleSameText("ZpkAsw", "''") + " AND " +
                  OracleSameText("ZpkLfd", "'''07'") + ")");
}

// SQL Server: the texts also as varbinary, their bytes ("CAST and CONVERT"), since a
// case-insensitive collation (the default _CI_ ones) takes "abc" for "ABC".
std::string MsSqlSameText(std::string_view column, std::string_view value) {
    const std::string c(column);
    const std::string v(value);
    return "((" + c + " = " + v + " AND CONVERT(varbinary(max), " + c +
           ") = CONVERT(varbinary(max), " + v + ")) OR (" + c + " IS NULL AND " + v + " IS NULL))";
}

TEST(BuildInsertStatement, SkipExistingAddsTheCheckToTheMsSqlForm) {
    const std::string sameDateAndTime =
        "ZpkDtm = " +
        ForTheCodesRow(
            "CONVERT(DATETIME, CONVERT(varchar(10), CONVERT(DATETIME, '31.12.05', 4), "
            "120), 120)") +
        " AND ZpkUhr = " +
        ForTheCodesRow(
            "CONVERT(DATETIME, CONVERT(varchar(10), CONVERT(datetime, '01.12.05', 4), "
            "120) + ' 23:59:59', 120)");
    EXPECT_EQ(BuildInsertStatement(kRecord, "ZutCtrl", "MSSQL", true),
              MsSql(kRecord) + " AND NOT EXISTS (SELECT 1 FROM QXSYSTEM.Qxs402Zpk WHERE " +
                  MsSqlSameText("ZpkTrm", "'ZutCtrl'") + " AND ZpkLes = 01 AND " + sameDateAndTime +
                  " AND " + MsSqlSameText("ZpkAsw", "'0000004711'") + " AND " +
                  MsSqlSameText("ZpkLfd", "'007'") + ")");
    EXPECT_EQ(BuildInsertStatement(kBlankBadgeRecord, "Zut'Ctrl", "MSSQL", true),
              MsSql(kBlankBadgeRecord, "Zut'Ctrl") +
                  " AND NOT EXISTS (SELECT 1 FROM QXSYSTEM.Qxs402Zpk WHERE " +
                  MsSqlSameText("ZpkTrm", "'Zut''Ctrl'") + " AND ZpkLes = 01 AND " +
                  sameDateAndTime + " AND " + MsSqlSameText("ZpkAsw", "''") + " AND " +
                  MsSqlSameText("ZpkLfd", "'''07'") + ")");
}

// MySQL and MariaDB: <=> is null-safe; both sides of a text converted to utf8mb4 and compared as
// binary strings, whatever the column's collation and character set.
std::string MySqlSameText(std::string_view column, std::string_view value) {
    const std::string c(column);
    const std::string v(value);
    return c + " <=> " + v + " AND CAST(CONVERT(" + c + " USING utf8mb4) AS BINARY) <=> " +
           "CAST(CONVERT(" + v + " USING utf8mb4) AS BINARY)";
}

TEST(BuildInsertStatement, SkipExistingAddsTheCheckToTheMySqlForm) {
    const std::string sameDateAndTime =
        "ZpkDtm <=> " + ForTheCodesRow("STR_TO_DATE('311205','%d%m%y')") + " AND ZpkUhr <=> " +
        ForTheCodesRow("STR_TO_DATE('011205235959','%d%m%y%H%i%s')");
    EXPECT_EQ(BuildInsertStatement(kRecord, "ZutCtrl", "MySQL", true),
              BuildInsertStatement(kRecord, "ZutCtrl", "MySQL") +
                  " AND NOT EXISTS (SELECT 1 FROM QXSYSTEM.Qxs402Zpk WHERE " +
                  MySqlSameText("ZpkTrm", "'ZutCtrl'") + " AND ZpkLes <=> 01 AND " +
                  sameDateAndTime + " AND " + MySqlSameText("ZpkAsw", "'0000004711'") + " AND " +
                  MySqlSameText("ZpkLfd", "'007'") + ")");
    EXPECT_EQ(BuildInsertStatement(kBlankBadgeRecord, "Zut'Ctrl", "MySQL", true),
              std::string(kHead) +
                  "'Zut''Ctrl', 01, STR_TO_DATE('311205','%d%m%y'), "
                  "STR_TO_DATE('011205235959','%d%m%y%H%i%s'), '', zzsnum, NULL, NULL, NOW(), "
                  "'''07'from qxsystem.qxs405Zzs where zzstcd =  '121' AND NOT EXISTS (SELECT 1 "
                  "FROM QXSYSTEM.Qxs402Zpk WHERE " +
                  MySqlSameText("ZpkTrm", "'Zut''Ctrl'") + " AND ZpkLes <=> 01 AND " +
                  sameDateAndTime + " AND " + MySqlSameText("ZpkAsw", "''") + " AND " +
                  MySqlSameText("ZpkLfd", "'''07'") + ")");
}

// A reader number that is not digits is inserted as a quoted text that the server converts to
// the column's integer type ("+1" gives 1, ".5" rounds to 1): the check converts it the same
// way, for the code's row only, so that a converted reader is found again and a reader the
// server cannot convert fails only where the insert fails too.
TEST(BuildInsertStatement, SkipExistingConvertsAReaderNumberOfOtherTextAsTheInsertDoes) {
    struct Case {
        std::string_view dbSystem;
        std::string fragment;
    };
    const std::string converted = "CAST(''' ' AS DECIMAL(10,0))";
    const Case cases[] = {
        {"ORACLE", "AND " + NullSafe("ZpkLes", ForTheCodesRow(converted)) + " AND ZpkDtm"},
        {"MSSQL",
         "AND " + NullSafe("ZpkLes", ForTheCodesRow("CAST(''' ' AS int)")) + " AND ZpkDtm"},
        {"MySQL", "AND ZpkLes <=> " + ForTheCodesRow(converted) + " AND ZpkDtm"},
    };
    const std::string record = "311205235959007' 120000004711   1";
    for (const Case& c : cases) {
        const std::string statement = BuildInsertStatement(record, "ZutCtrl", c.dbSystem, true);
        EXPECT_NE(statement.find(c.fragment), std::string::npos) << statement;
        EXPECT_NE(statement.find("SELECT DISTINCT 'ZutCtrl', ''' ', "), std::string::npos)
            << statement;
    }
}

// A date or time that is not six digits may convert to NULL, which is stored as NULL: compared
// null-safe, so that it is found again.
TEST(BuildInsertStatement, SkipExistingComparesADateOrTimeThatMayBeNullNullSafe) {
    const std::string record = "      12xx56007011200000047111  1";
    const std::string date = ForTheCodesRow("to_date('      ','ddmmyy')");
    const std::string time = ForTheCodesRow("to_date('12xx56','hh24miss')");
    const std::string oracle = BuildInsertStatement(record, "ZutCtrl", "ORACLE", true);
    EXPECT_NE(oracle.find(" AND " + NullSafe("ZpkDtm", date) +
                          " AND (to_char(ZpkUhr,'hh24miss') = to_char(" + time +
                          ",'hh24miss') OR (ZpkUhr IS NULL AND " + time + " IS NULL)) AND "),
              std::string::npos)
        << oracle;
    const std::string msSql = BuildInsertStatement(record, "ZutCtrl", "MSSQL", true);
    EXPECT_NE(msSql.find(" AND (ZpkDtm = CASE "), std::string::npos) << msSql;
    EXPECT_NE(msSql.find(" AND (ZpkUhr = CASE "), std::string::npos) << msSql;
    const std::string mySql = BuildInsertStatement(record, "ZutCtrl", "MySQL", true);
    EXPECT_NE(mySql.find(" AND ZpkDtm <=> CASE "), std::string::npos) << mySql;
}

// Without SKIP_EXISTING every statement stays the long-standing one.
TEST(BuildInsertStatement, WithoutSkipExistingNothingIsAdded) {
    for (const std::string_view dbSystem : {"ORACLE", "MSSQL", "MySQL"}) {
        const std::string statement = BuildInsertStatement(kRecord, "ZutCtrl", dbSystem, false);
        EXPECT_EQ(statement, BuildInsertStatement(kRecord, "ZutCtrl", dbSystem));
        EXPECT_EQ(statement.find("NOT EXISTS"), std::string::npos);
        EXPECT_EQ(statement.substr(statement.size() - 5), "'121'");
    }
}

// The builder of a run follows a plan per shape of record instead of writing each statement
// anew: its text must be BuildInsertStatement's for every record, plain or not, whatever came
// before it. Records drawn from bytes that change the text's shape (digits or not in the reader
// field, badges of every length, trailing blanks and control characters) and bytes that take
// records off the plan (apostrophes, code page 1252 letters), at 33 bytes and at other lengths.
TEST(InsertStatementBuilder, GivesBuildInsertStatementsTextForEveryRecord) {
    using namespace std::string_view_literals;
    constexpr std::string_view kBytes = "0123456789    AZaz/-\t\r\n\0'\xE4\x80\xFC"sv;
    std::mt19937 random(20261213);
    std::uniform_int_distribution<std::size_t> byteIndex(0, kBytes.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<std::string> records;
    for (int i = 0; i < 3000; ++i) {
        std::string record{kRecord};
        // Mostly a few bytes changed, as in a real file; now and then any bytes at all.
        const int changes = percent(random) < 90 ? 1 + percent(random) % 4 : 33;
        for (int c = 0; c < changes; ++c) {
            record[static_cast<std::size_t>(percent(random)) % record.size()] =
                kBytes[byteIndex(random)];
        }
        // Badges of every length: blanks from a random column of the badge on.
        if (percent(random) < 50) {
            const std::size_t from = 19 + static_cast<std::size_t>(percent(random)) % 14;
            std::fill(record.begin() + static_cast<std::ptrdiff_t>(from), record.begin() + 32, ' ');
        }
        if (percent(random) < 3) {
            record.resize(static_cast<std::size_t>(percent(random)) % 40, '7');
        }
        records.push_back(record);
    }
    for (const SqlDialect dialect : {SqlDialect::Oracle, SqlDialect::MsSql, SqlDialect::MySql}) {
        for (const bool skipExisting : {false, true}) {
            for (const std::string_view terminal : {"ZutCtrl", "Zut'Ctrl", "Z\xC3\xBCrich", ""}) {
                SCOPED_TRACE(std::string(terminal) + (skipExisting ? ", SKIP_EXISTING" : ""));
                InsertStatementBuilder builder(terminal, dialect, skipExisting);
                std::string built;
                std::string expected;
                for (const std::string& record : records) {
                    builder.Build(record, built);
                    BuildInsertStatement(record, terminal, dialect, skipExisting, expected);
                    ASSERT_EQ(built, expected) << "record: " << record;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zubk

namespace zubk {
namespace {

// A plan copies the record's bytes by their place; text that a form derived from the record
// into a string of its own would be baked into the plan as the first record's text. The plan
// then fails its proof on the probe record, and every record is written the long way.
TEST(PlanCache, RefusesAPlanThatBakesInTextDerivedFromItsFirstRecord) {
    const auto write = [](bool derive) {
        return [derive](std::string_view record, StatementPlan* plan, std::string& out) {
            StatementWriter sql(out, true);
            if (plan != nullptr) {
                sql.RecordInto(*plan, record);
            }
            sql << "date=";
            if (derive) {
                const std::string copied(record.substr(0, 6));  // a string of its own
                sql << copied;
            } else {
                sql.LiteralText(RecordField(record.substr(0, 6)));
            }
            sql << " code=";
            sql.LiteralText(RecordField(record.substr(6, 3)));
            sql.Finish();
        };
    };
    for (const bool derive : {false, true}) {
        SCOPED_TRACE(derive ? "derived" : "placed");
        PlanCache<1> plans;
        std::string statement;
        plans.Build("311205121", 0, write(derive), statement);
        EXPECT_EQ(statement, "date=311205 code=121");
        plans.Build("010106771", 0, write(derive), statement);
        EXPECT_EQ(statement, "date=010106 code=771");
    }
}

TEST(ProbeRecord, ChangesEveryByteForOneOfItsKindAndKeepsTheShape) {
    EXPECT_EQ(ProbeRecord("a9Z z!09~ \x01"),
              "b0A\x1F"
              "a\"10!\x1F"
              " ");
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 0x7F);
    for (int i = 0; i < 1000; ++i) {
        std::string record(33, ' ');
        for (char& c : record) {
            do {
                c = static_cast<char>(byte(random));
            } while (c == '\'');
        }
        const std::string probe = ProbeRecord(record);
        EXPECT_EQ(ShapeOf(probe).Key(), ShapeOf(record).Key()) << record;
        EXPECT_TRUE(IsPlainRecord(probe));
        for (std::size_t at = 0; at < record.size(); ++at) {
            EXPECT_NE(probe[at], record[at]);
        }
    }
}

}  // namespace
}  // namespace zubk

namespace zubk {
namespace {

// The shape as the plain rules say it, byte by byte, against ShapeOf's eight bytes at a time:
// bytes around the digits ('/' and ':'), blanks and control bytes, and bytes above 0x7F.
TEST(ShapeOf, ReadsTheFieldsAsTheirRulesSay) {
    const auto digits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string alphabet =
        std::string("0123456789/:; aZ'") + '\x1F' + '\x7F' + '\x80' + '\xE9';
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int i = 0; i < 5000; ++i) {
        std::string record(33, '0');
        for (char& c : record) {
            if (random() % 3 == 0) {
                c = alphabet[pick(random)];
            }
        }
        const RecordShape shape = ShapeOf(record);
        EXPECT_EQ(shape.DateDigits, digits(record.substr(0, 6))) << record;
        EXPECT_EQ(shape.TimeDigits, digits(record.substr(6, 6))) << record;
        EXPECT_EQ(shape.LesDigits, digits(record.substr(15, 2))) << record;
        std::string_view badge = std::string_view(record).substr(19, 13);
        while (!badge.empty() && static_cast<unsigned char>(badge.back()) <= ' ') {
            badge.remove_suffix(1);
        }
        EXPECT_EQ(shape.BadgeLength, badge.size()) << record;
        const bool plain = std::none_of(record.begin(), record.end(), [](char c) {
            return c == '\'' || static_cast<unsigned char>(c) >= 0x80;
        });
        EXPECT_EQ(IsPlainRecord(record), plain) << record;
    }
}

}  // namespace
}  // namespace zubk
