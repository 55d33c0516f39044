#include "transfer/statement_builder.h"

#include <algorithm>

#include "common/text_encoding.h"
#include "transfer/booking_record.h"

namespace zubk {

namespace {

constexpr std::size_t kTypicalStatementSize = 512;

// Writes statement text in UTF-8, with every apostrophe inside an SQL string literal doubled.
// Record fields are code page 1252 and converted as they are written; the terminal name is
// UTF-8 already. A backslash is an ordinary character in every dialect: MySQL and MariaDB
// connections run with NO_BACKSLASH_ESCAPES for it.
class StatementWriter {
public:
    explicit StatementWriter(std::string& out) : m_out(out) {}

    StatementWriter& operator<<(std::string_view sql) {
        m_out += sql;
        return *this;
    }

    // The inside of a literal whose quotes the surrounding SQL text supplies, from a record
    // field. Every byte above 0x7F is a cp1252 character; UTF-8 never writes an apostrophe
    // inside a multi-byte character, so doubling the apostrophes keeps every literal closed.
    StatementWriter& LiteralText(std::string_view cp1252) {
        for (std::size_t apostrophe = cp1252.find('\''); apostrophe != std::string_view::npos;
             apostrophe = cp1252.find('\'')) {
            AppendCp1252AsUtf8(m_out, cp1252.substr(0, apostrophe + 1));
            m_out += '\'';
            cp1252.remove_prefix(apostrophe + 1);
        }
        AppendCp1252AsUtf8(m_out, cp1252);
        return *this;
    }

    StatementWriter& Quoted(std::string_view cp1252) {
        m_out += '\'';
        LiteralText(cp1252);
        m_out += '\'';
        return *this;
    }

    StatementWriter& QuotedUtf8(std::string_view utf8) {
        m_out += '\'';
        for (const char c : utf8) {
            m_out += c;
            if (c == '\'') {
                m_out += c;
            }
        }
        m_out += '\'';
        return *this;
    }

private:
    std::string& m_out;
};

bool IsAsciiDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The identifier without its trailing blanks and control characters.
std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// Two-character spans of a six-character field, joined by a separator: "311205" -> "31.12.05".
std::string PairsJoined(std::string_view field, char separator) {
    std::string joined(Columns(field, 1, 2));
    joined += separator;
    joined += Columns(field, 3, 4);
    joined += separator;
    joined += Columns(field, 5, 6);
    return joined;
}

// ZpkLes is numeric and written without quotes; anything but digits goes as a quoted
// literal, which the server converts or rejects but never reads as SQL.
void WriteLes(StatementWriter& sql, const BookingRecord& fields) {
    if (IsAsciiDigits(fields.LesText)) {
        sql << fields.LesText;
    } else {
        sql.Quoted(fields.LesText);
    }
}

void WriteHead(StatementWriter& sql, const BookingRecord& fields, std::string_view terminalName) {
    sql << "INSERT INTO QXSYSTEM.Qxs402Zpk"
        << "(ZpkTrm, ZpkLes, ZpkDtm, ZpkUhr, ZpkAsw, ZpkZus, "
        << " ZpkFcd, ZpkMld, ZpkDat, ZpkLfd) "
        << "SELECT DISTINCT ";
    sql.QuotedUtf8(terminalName) << ", ";
    WriteLes(sql, fields);
    sql << ", ";
}

void WriteOracleDate(StatementWriter& sql, const BookingRecord& fields) {
    sql << "to_date('";
    sql.LiteralText(fields.DateText) << "','ddmmyy')";
}

void WriteOracleTime(StatementWriter& sql, const BookingRecord& fields) {
    sql << "to_date('";
    sql.LiteralText(fields.TimeText) << "','hh24miss')";
}

// ZpkDtm gets the booking date at midnight; ZpkUhr the booking's time of day on the first of
// the booking's month (style 4 reads dd.mm.yy, style 120 is yyyy-mm-dd hh:mi:ss).
void WriteMsSqlDate(StatementWriter& sql, const BookingRecord& fields) {
    sql << "CONVERT(DATETIME, CONVERT(varchar(10), "
        << "CONVERT(DATETIME, '";
    sql.LiteralText(PairsJoined(fields.DateText, '.')) << "', 4), 120), 120)";
}

void WriteMsSqlTime(StatementWriter& sql, const BookingRecord& fields) {
    sql << "CONVERT(DATETIME, CONVERT(varchar(10), "
        << "CONVERT(datetime, '";
    sql.LiteralText("01.").LiteralText(Columns(fields.DateText, 3, 4)).LiteralText(".");
    sql.LiteralText(Columns(fields.DateText, 5, 6)) << "', 4), 120) + ";
    sql << "' ";
    sql.LiteralText(PairsJoined(fields.TimeText, ':')) << "', 120)";
}

// As the SQL Server form: the date at midnight, and the time on the first of the month.
void WriteMySqlDate(StatementWriter& sql, const BookingRecord& fields) {
    sql << "STR_TO_DATE('";
    sql.LiteralText(fields.DateText) << "','%d%m%y')";
}

void WriteMySqlTime(StatementWriter& sql, const BookingRecord& fields) {
    sql << "STR_TO_DATE('01";
    sql.LiteralText(Columns(fields.DateText, 3, 6)).LiteralText(fields.TimeText)
        << "','%d%m%y%H%i%s')";
}

void WriteTail(StatementWriter& sql, const BookingRecord& fields, std::string_view currentTime) {
    sql.Quoted(TrimRight(fields.AswText)) << ", ";
    sql << "zzsnum, "
        << "NULL, "
        << "NULL, " << currentTime << "'";
    sql.LiteralText(fields.LfdText) << "'from qxsystem.qxs405Zzs "
                                    << "where zzstcd =  '";
    sql.LiteralText(fields.ZzsCode).LiteralText(fields.ZzsSuffix) << "'";
}

// What differs between the dialects: how the booking's date and time are converted, and what
// gives the current time.
struct StatementForm {
    SqlDialect Dialect;
    void (*WriteDate)(StatementWriter&, const BookingRecord&);
    void (*WriteTime)(StatementWriter&, const BookingRecord&);
    std::string_view CurrentTime;
};

constexpr StatementForm kForms[] = {
    {SqlDialect::Oracle, WriteOracleDate, WriteOracleTime, "SYSDATE, "},
    {SqlDialect::MsSql, WriteMsSqlDate, WriteMsSqlTime, "GETDATE(), "},
    {SqlDialect::MySql, WriteMySqlDate, WriteMySqlTime, "NOW(), "},
};

const StatementForm& FormOf(SqlDialect dialect) {
    for (const StatementForm& form : kForms) {
        if (form.Dialect == dialect) {
            return form;
        }
    }
    return kForms[0];
}

// "column = value" that also holds when both are NULL. Oracle stores an empty text as NULL
// (a badge of blanks, an empty terminal name), so it needs the long form; MySQL and MariaDB
// have an operator for it; SQL Server keeps an empty text as it is.
template <typename WriteValue>
void WriteSameValue(StatementWriter& sql, SqlDialect dialect, std::string_view column,
                    WriteValue writeValue) {
    switch (dialect) {
        case SqlDialect::Oracle:
            sql << "(" << column << " = ";
            writeValue();
            sql << " OR (" << column << " IS NULL AND ";
            writeValue();
            sql << " IS NULL))";
            break;
        case SqlDialect::MsSql:
            sql << column << " = ";
            writeValue();
            break;
        case SqlDialect::MySql:
            sql << column << " <=> ";
            writeValue();
            break;
    }
}

// ZpkLes as digits is compared as the number it is inserted as. Other text the server converts
// when it inserts it (" 1" gives 1) or refuses (the record fails): here both sides are compared
// as text without blanks, which never fails, so that such a record fails or succeeds exactly
// as it would without the check, and a converted one is still found again.
void WriteSameLes(StatementWriter& sql, SqlDialect dialect, const BookingRecord& fields) {
    if (IsAsciiDigits(fields.LesText) && !fields.LesText.empty()) {
        sql << (dialect == SqlDialect::MySql ? "ZpkLes <=> " : "ZpkLes = ") << fields.LesText;
        return;
    }
    std::string_view columnAsText;
    std::string_view trimOpen;
    std::string_view trimClose;
    switch (dialect) {
        case SqlDialect::Oracle:
            columnAsText = "CAST(ZpkLes AS VARCHAR2(40))";
            trimOpen = "TRIM(";
            trimClose = ")";
            break;
        case SqlDialect::MsSql:
            columnAsText = "CONVERT(varchar(40), ZpkLes)";
            trimOpen = "LTRIM(RTRIM(";
            trimClose = "))";
            break;
        case SqlDialect::MySql:
            columnAsText = "CAST(ZpkLes AS CHAR)";
            trimOpen = "TRIM(";
            trimClose = ")";
            break;
    }
    const auto trimmed = [&] {
        sql << trimOpen;
        sql.Quoted(fields.LesText) << trimClose;
    };
    if (dialect == SqlDialect::Oracle) {
        sql << "(" << columnAsText << " = ";
        trimmed();
        sql << " OR (ZpkLes IS NULL AND ";
        trimmed();
        sql << " IS NULL))";
    } else {
        sql << columnAsText << (dialect == SqlDialect::MySql ? " <=> " : " = ");
        trimmed();
    }
}

// The booking is inserted only when no row holds it already: the same terminal, reader, date,
// time, badge and running number, each converted as it is for inserting. Part of the one
// statement, so that the check and the insert are one step for the server.
//
// Oracle's to_date('hhmmss','hh24miss') puts the time on the first of the month the statement
// runs in, so a booking imported in May and again in June differs in ZpkUhr; Oracle compares
// the time of day only (the date is ZpkDtm).
//
// The date and time are converted only for a row of the code (its zzsnum is never NULL).
// Unbound to that row, a conversion is a constant that the server may work out before it looks
// for the code (MariaDB does): a date that cannot be converted would then fail the statement
// even for a code without a row, which inserts nothing and succeeds without the check.
template <typename WriteValue>
void WriteForTheCodesRow(StatementWriter& sql, WriteValue writeValue) {
    sql << "CASE WHEN qxs405Zzs.zzsnum IS NOT NULL THEN ";
    writeValue();
    sql << " END";
}

void WriteNotExisting(StatementWriter& sql, const StatementForm& form, const BookingRecord& fields,
                      std::string_view terminalName) {
    const SqlDialect dialect = form.Dialect;
    const std::string_view same = dialect == SqlDialect::MySql ? " <=> " : " = ";
    sql << " AND NOT EXISTS (SELECT 1 FROM QXSYSTEM.Qxs402Zpk WHERE ";
    WriteSameValue(sql, dialect, "ZpkTrm", [&] { sql.QuotedUtf8(terminalName); });
    sql << " AND ";
    WriteSameLes(sql, dialect, fields);
    const auto date = [&] { form.WriteDate(sql, fields); };
    const auto time = [&] { form.WriteTime(sql, fields); };
    sql << " AND ZpkDtm" << same;
    WriteForTheCodesRow(sql, date);
    if (dialect == SqlDialect::Oracle) {
        sql << " AND to_char(ZpkUhr,'hh24miss') = to_char(";
        WriteForTheCodesRow(sql, time);
        sql << ",'hh24miss')";
    } else {
        sql << " AND ZpkUhr" << same;
        WriteForTheCodesRow(sql, time);
    }
    sql << " AND ";
    WriteSameValue(sql, dialect, "ZpkAsw", [&] { sql.Quoted(TrimRight(fields.AswText)); });
    sql << " AND ";
    WriteSameValue(sql, dialect, "ZpkLfd", [&] { sql.Quoted(fields.LfdText); });
    sql << ")";
}

}  // namespace

void BuildInsertStatement(std::string_view record, std::string_view terminalName,
                          SqlDialect dialect, bool skipExisting, std::string& statement) {
    const BookingRecord fields = SplitBookingRecord(record);
    const StatementForm& form = FormOf(dialect);
    statement.clear();
    statement.reserve(skipExisting ? 2 * kTypicalStatementSize : kTypicalStatementSize);
    StatementWriter sql(statement);
    WriteHead(sql, fields, terminalName);
    form.WriteDate(sql, fields);
    sql << ", ";
    form.WriteTime(sql, fields);
    sql << ", ";
    WriteTail(sql, fields, form.CurrentTime);
    if (skipExisting) {
        WriteNotExisting(sql, form, fields, terminalName);
    }
}

}  // namespace zubk
