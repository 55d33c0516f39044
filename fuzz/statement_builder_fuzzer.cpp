// One booking record per input, built into its statement. Rule: no byte of the record or of
// the terminal name is ever read as SQL. Read as the server reads it, the statement outside its
// literals is exactly the fixed text of its form (ZpkLes is the one field that may stand there,
// and only as digits), and every literal holds its field unchanged.
//
// With SKIP_EXISTING the statement goes on with a check that no row holds the booking already,
// in which every field stands again, under the same rule.
//
// Input: byte 0 picks the form (its value modulo 3: Oracle, SQL Server, MySQL) and, by its
// value divided by 3, whether it skips existing bookings (odd: yes); byte 1 the length of the
// terminal name that follows; the rest is the record. The record loop passes only
// records of 33 bytes, but the builder must keep every byte in its literals whatever it gets,
// so the record may have any length. Missing bytes count as 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "breach.h"
#include "common/sql_dialect.h"
#include "statement_matcher.h"
#include "transfer/statement_builder.h"

namespace zubk::fuzz {

namespace {

struct Input {
    SqlDialect dialect = SqlDialect::Oracle;
    bool skipExisting = false;
    std::string_view terminal;
    std::string_view record;
};

Input Decode(std::string_view bytes) {
    constexpr SqlDialect kDialects[] = {SqlDialect::Oracle, SqlDialect::MsSql, SqlDialect::MySql};
    Input input;
    if (!bytes.empty()) {
        const unsigned char form = static_cast<unsigned char>(bytes[0]);
        input.dialect = kDialects[form % std::size(kDialects)];
        input.skipExisting = form / std::size(kDialects) % 2 == 1;
        bytes.remove_prefix(1);
    }
    std::size_t terminalLength = 0;
    if (!bytes.empty()) {
        terminalLength =
            std::min<std::size_t>(static_cast<unsigned char>(bytes[0]), bytes.size() - 1);
        bytes.remove_prefix(1);
    }
    input.terminal = bytes.substr(0, terminalLength);
    input.record = bytes.substr(terminalLength);
    return input;
}

// The record's fields, taken here on their own from the record layout (1-based columns); a
// field past the end of a short record holds what there is.
std::string_view Columns(std::string_view text, std::size_t first, std::size_t last) {
    return first > text.size() ? std::string_view() : text.substr(first - 1, last - first + 1);
}

struct Fields {
    std::string_view date, time, lfd, les, code, identifier, suffix;
};

Fields FieldsOf(std::string_view record) {
    std::string_view identifier = Columns(record, 20, 32);
    // Trailing blanks and control bytes are not part of the identifier.
    while (!identifier.empty() && static_cast<unsigned char>(identifier.back()) <= ' ') {
        identifier.remove_suffix(1);
    }
    return {Columns(record, 1, 6),   Columns(record, 7, 12),  Columns(record, 13, 15),
            Columns(record, 16, 17), Columns(record, 18, 19), identifier,
            Columns(record, 33, 33)};
}

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void ExpectHead(StatementMatcher& sql, const Fields& f, std::string_view terminal) {
    sql.Sql(
        "INSERT INTO QXSYSTEM.Qxs402Zpk(ZpkTrm, ZpkLes, ZpkDtm, ZpkUhr, ZpkAsw, ZpkZus,  ZpkFcd, "
        "ZpkMld, ZpkDat, ZpkLfd) SELECT DISTINCT ");
    // The terminal name is UTF-8 already when it reaches the builder.
    sql.Literal({Fixed(terminal)});
    sql.Sql(", ");
    if (AllDigits(f.les)) {
        sql.Sql(f.les);
    } else {
        sql.Literal({Field(f.les)});
    }
    sql.Sql(", ");
}

void ExpectOracleDate(StatementMatcher& sql, const Fields& f) {
    sql.Sql("to_date(");
    sql.Literal({Field(f.date)});
    sql.Sql(",");
    sql.Literal({Fixed("ddmmyy")});
    sql.Sql(")");
}

void ExpectOracleTime(StatementMatcher& sql, const Fields& f) {
    sql.Sql("to_date(");
    sql.Literal({Field(f.time)});
    sql.Sql(",");
    sql.Literal({Fixed("hh24miss")});
    sql.Sql(")");
}

LiteralPart Pair(std::string_view field, std::size_t n) {
    return Field(Columns(field, 2 * n - 1, 2 * n));
}

void ExpectMsSqlDate(StatementMatcher& sql, const Fields& f) {
    sql.Sql("CONVERT(DATETIME, CONVERT(varchar(10), CONVERT(DATETIME, ");
    sql.Literal({Pair(f.date, 1), Fixed("."), Pair(f.date, 2), Fixed("."), Pair(f.date, 3)});
    sql.Sql(", 4), 120), 120)");
}

void ExpectMsSqlTime(StatementMatcher& sql, const Fields& f) {
    sql.Sql("CONVERT(DATETIME, CONVERT(varchar(10), CONVERT(datetime, ");
    sql.Literal({Fixed("01."), Pair(f.date, 2), Fixed("."), Pair(f.date, 3)});
    sql.Sql(", 4), 120) + ");
    sql.Literal(
        {Fixed(" "), Pair(f.time, 1), Fixed(":"), Pair(f.time, 2), Fixed(":"), Pair(f.time, 3)});
    sql.Sql(", 120)");
}

void ExpectMySqlDate(StatementMatcher& sql, const Fields& f) {
    sql.Sql("STR_TO_DATE(");
    sql.Literal({Field(f.date)});
    sql.Sql(",");
    sql.Literal({Fixed("%d%m%y")});
    sql.Sql(")");
}

void ExpectMySqlTime(StatementMatcher& sql, const Fields& f) {
    sql.Sql("STR_TO_DATE(");
    sql.Literal({Fixed("01"), Field(Columns(f.date, 3, 6)), Field(f.time)});
    sql.Sql(",");
    sql.Literal({Fixed("%d%m%y%H%i%s")});
    sql.Sql(")");
}

void ExpectTail(StatementMatcher& sql, const Fields& f, std::string_view currentTime) {
    sql.Literal({Field(f.identifier)});
    sql.Sql(", zzsnum, NULL, NULL, ");
    sql.Sql(currentTime);
    sql.Sql(", ");
    sql.Literal({Field(f.lfd)});
    sql.Sql("from qxsystem.qxs405Zzs where zzstcd =  ");
    sql.Literal({Field(f.code), Field(f.suffix)});
}

// The check that no row holds the booking as the insert would store it: texts byte for byte,
// the reader converted as the insert converts it, every column null-safe where its value may be
// NULL (a date or time of six digits never is).
struct Form {
    const char* name;
    void (*date)(StatementMatcher&, const Fields&);
    void (*time)(StatementMatcher&, const Fields&);
    std::string_view currentTime;
    SqlDialect dialect;
};

template <typename Value>
void ExpectNullSafe(StatementMatcher& sql, const Form& form, std::string_view column, Value value) {
    if (form.dialect == SqlDialect::MySql) {
        sql.Sql(column);
        sql.Sql(" <=> ");
        value();
        return;
    }
    sql.Sql("(");
    sql.Sql(column);
    sql.Sql(" = ");
    value();
    sql.Sql(" OR (");
    sql.Sql(column);
    sql.Sql(" IS NULL AND ");
    value();
    sql.Sql(" IS NULL))");
}

void ExpectSameText(StatementMatcher& sql, const Form& form, std::string_view column,
                    LiteralPart value) {
    const auto literal = [&] { sql.Literal({value}); };
    switch (form.dialect) {
        case SqlDialect::Oracle:
            sql.Sql("((");
            sql.Sql(column);
            sql.Sql(" = ");
            literal();
            sql.Sql(" AND NLSSORT(");
            sql.Sql(column);
            sql.Sql(", ");
            sql.Literal({Fixed("NLS_SORT=BINARY")});
            sql.Sql(") = NLSSORT(");
            literal();
            sql.Sql(", ");
            sql.Literal({Fixed("NLS_SORT=BINARY")});
            sql.Sql(")) OR (");
            sql.Sql(column);
            sql.Sql(" IS NULL AND ");
            literal();
            sql.Sql(" IS NULL))");
            return;
        case SqlDialect::MsSql:
            sql.Sql("((");
            sql.Sql(column);
            sql.Sql(" = ");
            literal();
            sql.Sql(" AND CONVERT(varbinary(max), ");
            sql.Sql(column);
            sql.Sql(") = CONVERT(varbinary(max), ");
            literal();
            sql.Sql(")) OR (");
            sql.Sql(column);
            sql.Sql(" IS NULL AND ");
            literal();
            sql.Sql(" IS NULL))");
            return;
        case SqlDialect::MySql:
            sql.Sql(column);
            sql.Sql(" <=> ");
            literal();
            sql.Sql(" AND ");
            sql.Sql("CAST(CONVERT(");
            sql.Sql(column);
            sql.Sql(" USING utf8mb4) AS BINARY) <=> CAST(CONVERT(");
            literal();
            sql.Sql(" USING utf8mb4) AS BINARY)");
            return;
    }
}

void ExpectNotExisting(StatementMatcher& sql, const Form& form, const Fields& f,
                       std::string_view terminal) {
    const bool mySql = form.dialect == SqlDialect::MySql;
    sql.Sql(" AND NOT EXISTS (SELECT 1 FROM QXSYSTEM.Qxs402Zpk WHERE ");
    ExpectSameText(sql, form, "ZpkTrm", Fixed(terminal));
    sql.Sql(" AND ");
    const auto forTheCodesRow = [&](auto value) {
        return [&sql, value] {
            sql.Sql("CASE WHEN qxs405Zzs.zzsnum IS NOT NULL THEN ");
            value();
            sql.Sql(" END");
        };
    };
    if (!f.les.empty() && AllDigits(f.les)) {
        sql.Sql(mySql ? "ZpkLes <=> " : "ZpkLes = ");
        sql.Sql(f.les);
    } else {
        ExpectNullSafe(
            sql, form, "ZpkLes", forTheCodesRow([&] {
                sql.Sql("CAST(");
                sql.Literal({Field(f.les)});
                sql.Sql(form.dialect == SqlDialect::MsSql ? " AS int)" : " AS DECIMAL(10,0))");
            }));
    }
    const bool dateDigits = f.date.size() == 6 && AllDigits(f.date);
    const bool timeDigits = f.time.size() == 6 && AllDigits(f.time);
    const auto date = forTheCodesRow([&] { form.date(sql, f); });
    const auto time = forTheCodesRow([&] { form.time(sql, f); });
    sql.Sql(" AND ");
    if (dateDigits && !mySql) {
        sql.Sql("ZpkDtm = ");
        date();
    } else {
        ExpectNullSafe(sql, form, "ZpkDtm", date);
    }
    sql.Sql(" AND ");
    if (form.dialect == SqlDialect::Oracle) {
        sql.Sql("(to_char(ZpkUhr,");
        sql.Literal({Fixed("hh24miss")});
        sql.Sql(") = to_char(");
        time();
        sql.Sql(",");
        sql.Literal({Fixed("hh24miss")});
        sql.Sql(")");
        if (!timeDigits) {
            sql.Sql(" OR (ZpkUhr IS NULL AND ");
            time();
            sql.Sql(" IS NULL)");
        }
        sql.Sql(")");
    } else if (form.dialect == SqlDialect::MsSql && timeDigits && dateDigits) {
        sql.Sql("ZpkUhr = ");
        time();
    } else {
        ExpectNullSafe(sql, form, "ZpkUhr", time);
    }
    sql.Sql(" AND ");
    ExpectSameText(sql, form, "ZpkAsw", Field(f.identifier));
    sql.Sql(" AND ");
    ExpectSameText(sql, form, "ZpkLfd", Field(f.lfd));
    sql.Sql(")");
}

void CheckStatement(std::string_view statement, const Input& input) {
    static constexpr Form kOracle = {"Oracle", ExpectOracleDate, ExpectOracleTime, "SYSDATE",
                                     SqlDialect::Oracle};
    static constexpr Form kMsSql = {"SQL Server", ExpectMsSqlDate, ExpectMsSqlTime, "GETDATE()",
                                    SqlDialect::MsSql};
    static constexpr Form kMySql = {"MySQL", ExpectMySqlDate, ExpectMySqlTime, "NOW()",
                                    SqlDialect::MySql};
    const Form& form = input.dialect == SqlDialect::Oracle  ? kOracle
                       : input.dialect == SqlDialect::MsSql ? kMsSql
                                                            : kMySql;
    const Fields fields = FieldsOf(input.record);
    StatementMatcher sql(statement, form.name);
    ExpectHead(sql, fields, input.terminal);
    form.date(sql, fields);
    sql.Sql(", ");
    form.time(sql, fields);
    sql.Sql(", ");
    ExpectTail(sql, fields, form.currentTime);
    if (input.skipExisting) {
        ExpectNotExisting(sql, form, fields, input.terminal);
    }
    sql.End();
}

}  // namespace

}  // namespace zubk::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zubk::fuzz;
    const Input input = Decode(std::string_view(reinterpret_cast<const char*>(data), size));
    // One buffer for every input: the builder replaces what the buffer held, and nothing the
    // last statement left in it may show in the next.
    static std::string statement;
    zubk::BuildInsertStatement(input.record, input.terminal, input.dialect, input.skipExisting,
                               statement);
    CheckStatement(statement, input);

    // The builder of a run writes the same text: a new one makes the plan of the record's
    // shape with its first statement and follows it with the second; one kept for all inputs
    // of its form follows plans that earlier inputs made.
    static std::string planned;
    zubk::InsertStatementBuilder fresh(input.terminal, input.dialect, input.skipExisting);
    for (int i = 0; i < 2; ++i) {
        fresh.Build(input.record, planned);
        zubk::fuzz::Require(planned == statement,
                            "a run's builder writes BuildInsertStatement's text", planned);
    }
    static zubk::InsertStatementBuilder kept[2][3] = {{{"ZutCtrl", zubk::SqlDialect::Oracle, false},
                                                       {"ZutCtrl", zubk::SqlDialect::MsSql, false},
                                                       {"ZutCtrl", zubk::SqlDialect::MySql, false}},
                                                      {{"ZutCtrl", zubk::SqlDialect::Oracle, true},
                                                       {"ZutCtrl", zubk::SqlDialect::MsSql, true},
                                                       {"ZutCtrl", zubk::SqlDialect::MySql, true}}};
    static std::string expected;
    zubk::BuildInsertStatement(input.record, "ZutCtrl", input.dialect, input.skipExisting,
                               expected);
    kept[input.skipExisting ? 1 : 0][static_cast<int>(input.dialect)].Build(input.record, planned);
    zubk::fuzz::Require(planned == expected,
                        "a run's builder follows plans that other records made", planned);
    return 0;
}
