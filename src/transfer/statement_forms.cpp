#include "transfer/statement_forms.h"

#include <algorithm>

#include "transfer/booking_record.h"
#include "transfer/statement_writer.h"

namespace zubk {

namespace {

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

// The record's fields as the forms see them: bytes to place, and the shape that decides.
struct Fields {
    RecordShape Shape;
    RecordField Date;    // columns 1-6: ddmmyy
    RecordField Time;    // columns 7-12: hhmmss
    RecordField Lfd;     // columns 13-15
    RecordField Les;     // columns 16-17
    RecordField Code;    // columns 18-19: first two characters of the code
    RecordField Badge;   // columns 20-32, without trailing blanks (Shape.BadgeLength)
    RecordField Suffix;  // column 33: last character of the code

    explicit Fields(std::string_view record) : Shape(ShapeOf(record)) {
        const BookingRecord split = SplitBookingRecord(record);
        Date = RecordField(split.DateText);
        Time = RecordField(split.TimeText);
        Lfd = RecordField(split.LfdText);
        Les = RecordField(split.LesText);
        Code = RecordField(split.ZzsCode);
        Badge = RecordField(split.AswText).First(Shape.BadgeLength);
        Suffix = RecordField(split.ZzsSuffix);
    }
};

// Two-character spans of a six-character field, joined by a separator: "311205" -> "31.12.05".
void WritePairsJoined(StatementWriter& sql, RecordField field, std::string_view separator) {
    sql.LiteralText(field.Columns(1, 2)) << separator;
    sql.LiteralText(field.Columns(3, 4)) << separator;
    sql.LiteralText(field.Columns(5, 6));
}

// ZpkLes is numeric and written without quotes; anything but digits goes as a quoted
// literal, which the server converts or rejects but never reads as SQL.
void WriteLes(StatementWriter& sql, const Fields& fields) {
    if (fields.Shape.LesDigits) {
        sql.Number(fields.Les);
    } else {
        sql.Quoted(fields.Les);
    }
}

void WriteHead(StatementWriter& sql, const Fields& fields, std::string_view terminalName) {
    sql << "INSERT INTO QXSYSTEM.Qxs402Zpk(ZpkTrm, ZpkLes, ZpkDtm, ZpkUhr, ZpkAsw, ZpkZus, "
           " ZpkFcd, ZpkMld, ZpkDat, ZpkLfd) SELECT DISTINCT ";
    sql.QuotedUtf8(terminalName) << ", ";
    WriteLes(sql, fields);
    sql << ", ";
}

void WriteOracleDate(StatementWriter& sql, const Fields& fields) {
    sql << "to_date('";
    sql.LiteralText(fields.Date) << "','ddmmyy')";
}

void WriteOracleTime(StatementWriter& sql, const Fields& fields) {
    sql << "to_date('";
    sql.LiteralText(fields.Time) << "','hh24miss')";
}

// ZpkDtm gets the booking date at midnight; ZpkUhr the booking's time of day on the first of
// the booking's month (style 4 reads dd.mm.yy, style 120 is yyyy-mm-dd hh:mi:ss).
void WriteMsSqlDate(StatementWriter& sql, const Fields& fields) {
    sql << "CONVERT(DATETIME, CONVERT(varchar(10), "
        << "CONVERT(DATETIME, '";
    WritePairsJoined(sql, fields.Date, ".");
    sql << "', 4), 120), 120)";
}

void WriteMsSqlTime(StatementWriter& sql, const Fields& fields) {
    sql << "CONVERT(DATETIME, CONVERT(varchar(10), "
        << "CONVERT(datetime, '";
    sql << "01.";
    sql.LiteralText(fields.Date.Columns(3, 4)) << ".";
    sql.LiteralText(fields.Date.Columns(5, 6)) << "', 4), 120) + ";
    sql << "' ";
    WritePairsJoined(sql, fields.Time, ":");
    sql << "', 120)";
}

// As the SQL Server form: the date at midnight, and the time on the first of the month.
void WriteMySqlDate(StatementWriter& sql, const Fields& fields) {
    sql << "STR_TO_DATE('";
    sql.LiteralText(fields.Date) << "','%d%m%y')";
}

void WriteMySqlTime(StatementWriter& sql, const Fields& fields) {
    sql << "STR_TO_DATE('01";
    sql.LiteralText(fields.Date.Columns(3, 6)).LiteralText(fields.Time) << "','%d%m%y%H%i%s')";
}

void WriteTail(StatementWriter& sql, const Fields& fields, std::string_view currentTime) {
    sql.Quoted(fields.Badge) << ", ";
    sql << "zzsnum, NULL, NULL, " << currentTime << "'";
    sql.LiteralText(fields.Lfd) << "'from qxsystem.qxs405Zzs where zzstcd =  '";
    sql.LiteralText(fields.Code).LiteralText(fields.Suffix) << "'";
}

// What differs between the dialects: how the booking's date and time are converted, and what
// gives the current time.
struct StatementForm {
    SqlDialect Dialect;
    void (*WriteDate)(StatementWriter&, const Fields&);
    void (*WriteTime)(StatementWriter&, const Fields&);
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

// The check compares what the table stores with what this record's insert would store: every
// value as the server converts it for inserting, every text byte for byte whatever the column's
// collation (under a case- or accent-insensitive one, "abc" and "ABC" are two bookings), and
// every column null-safe (Oracle stores an empty text as NULL; a date that converts to NULL is
// stored as NULL). The plain comparison comes first in each, so that the server can look the
// booking up in its index (docs/schema); the rest narrows what it finds.

// "column = value" that also holds when both are NULL: MySQL and MariaDB have an operator for it
// (<=>); Oracle and SQL Server get the long form.
template <typename WriteValue>
void WriteSameValue(StatementWriter& sql, SqlDialect dialect, std::string_view column,
                    WriteValue writeValue) {
    if (dialect == SqlDialect::MySql) {
        sql << column << " <=> ";
        writeValue();
        return;
    }
    sql << "(" << column << " = ";
    writeValue();
    sql << " OR (" << column << " IS NULL AND ";
    writeValue();
    sql << " IS NULL))";
}

// A converted value: null-safe only where the conversion can give NULL (a date or time that is
// not six digits), so that otherwise the server looks the booking up by it in the index.
template <typename WriteValue>
void WriteSameConverted(StatementWriter& sql, SqlDialect dialect, std::string_view column,
                        bool canBeNull, WriteValue writeValue) {
    if (canBeNull || dialect == SqlDialect::MySql) {
        WriteSameValue(sql, dialect, column, writeValue);
        return;
    }
    sql << column << " = ";
    writeValue();
}

// The same text, byte for byte and null-safe, whatever the column's collation:
//   Oracle: NLSSORT with NLS_SORT=BINARY gives a text's bytes, which compare as bytes
//     whatever the session's NLS_COMP or the column's collation (SQL Language Reference,
//     "NLSSORT"); a SQL function, so it needs no privilege and runs on every version;
//   SQL Server: as varbinary, the bytes in the column's code page against the literal's in
//     the database's ("CAST and CONVERT"); where the two differ, texts beyond ASCII never
//     match: a booking inserted twice rather than one taken for another;
//   MySQL and MariaDB: both sides converted to utf8mb4 and compared as binary strings, so that
//     neither the column's collation nor a difference in character sets decides ("Cast
//     Functions and Operators", "CONVERT").
template <typename WriteValue>
void WriteSameText(StatementWriter& sql, SqlDialect dialect, std::string_view column,
                   WriteValue writeValue) {
    switch (dialect) {
        case SqlDialect::Oracle:
            sql << "((" << column << " = ";
            writeValue();
            sql << " AND NLSSORT(" << column << ", 'NLS_SORT=BINARY') = NLSSORT(";
            writeValue();
            sql << ", 'NLS_SORT=BINARY')) OR (" << column << " IS NULL AND ";
            writeValue();
            sql << " IS NULL))";
            return;
        case SqlDialect::MsSql:
            sql << "((" << column << " = ";
            writeValue();
            sql << " AND CONVERT(varbinary(max), " << column << ") = CONVERT(varbinary(max), ";
            writeValue();
            sql << ")) OR (" << column << " IS NULL AND ";
            writeValue();
            sql << " IS NULL))";
            return;
        case SqlDialect::MySql:
            break;
    }
    sql << column << " <=> ";
    writeValue();
    sql << " AND CAST(CONVERT(" << column << " USING utf8mb4) AS BINARY) <=> CAST(CONVERT(";
    writeValue();
    sql << " USING utf8mb4) AS BINARY)";
}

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

// ZpkLes as digits is compared as the number it is inserted as. Other text the server converts
// when it inserts it ("+1", " 1" and "1." give 1, ".5" rounds to 1) or refuses (the record
// fails): here it is converted the same way, to the column's type (an integer, docs/schema),
// so that a converted reader is found again. DECIMAL(10,0) rounds as the assignment to an
// integer column does on MariaDB and Oracle (where it is NUMBER(10)); on SQL Server the
// conversion to int is the assignment's own.
void WriteSameLes(StatementWriter& sql, SqlDialect dialect, const Fields& fields) {
    if (fields.Shape.LesDigits && !fields.Shape.LesEmpty) {
        sql << (dialect == SqlDialect::MySql ? "ZpkLes <=> " : "ZpkLes = ");
        sql.Number(fields.Les);
        return;
    }
    WriteSameValue(sql, dialect, "ZpkLes", [&] {
        WriteForTheCodesRow(sql, [&] {
            sql << "CAST(";
            sql.Quoted(fields.Les);
            sql << (dialect == SqlDialect::MsSql ? " AS int)" : " AS DECIMAL(10,0))");
        });
    });
}

// The booking is inserted only when no row holds it already: the same terminal, reader, date,
// time, badge and running number, each as the insert stores it. Part of the one statement, so
// that the check and the insert are one step for the server; two runs for one terminal never
// make that step at the same time (terminal_lock.h).
//
// Oracle's to_date('hhmmss','hh24miss') puts the time on the first of the month the statement
// runs in, so a booking imported in May and again in June differs in ZpkUhr; Oracle compares
// the time of day only (the date is ZpkDtm).
void WriteNotExisting(StatementWriter& sql, const StatementForm& form, const Fields& fields,
                      std::string_view terminalName) {
    const SqlDialect dialect = form.Dialect;
    sql << " AND NOT EXISTS (SELECT 1 FROM QXSYSTEM.Qxs402Zpk WHERE ";
    WriteSameText(sql, dialect, "ZpkTrm", [&] { sql.QuotedUtf8(terminalName); });
    sql << " AND ";
    WriteSameLes(sql, dialect, fields);
    sql << " AND ";
    WriteSameConverted(sql, dialect, "ZpkDtm", !fields.Shape.DateDigits,
                       [&] { WriteForTheCodesRow(sql, [&] { form.WriteDate(sql, fields); }); });
    sql << " AND ";
    if (dialect == SqlDialect::Oracle) {
        const auto time = [&] { WriteForTheCodesRow(sql, [&] { form.WriteTime(sql, fields); }); };
        sql << "(to_char(ZpkUhr,'hh24miss') = to_char(";
        time();
        sql << ",'hh24miss')";
        if (!fields.Shape.TimeDigits) {
            sql << " OR (ZpkUhr IS NULL AND ";
            time();
            sql << " IS NULL)";
        }
        sql << ")";
    } else {
        // SQL Server's time takes the month and year from the date.
        const bool canBeNull = !(fields.Shape.TimeDigits && fields.Shape.DateDigits);
        WriteSameConverted(sql, dialect, "ZpkUhr", canBeNull,
                           [&] { WriteForTheCodesRow(sql, [&] { form.WriteTime(sql, fields); }); });
    }
    sql << " AND ";
    WriteSameText(sql, dialect, "ZpkAsw", [&] { sql.Quoted(fields.Badge); });
    sql << " AND ";
    WriteSameText(sql, dialect, "ZpkLfd", [&] { sql.Quoted(fields.Lfd); });
    sql << ")";
}

}  // namespace

RecordShape ShapeOf(std::string_view record) {
    if (record.size() == kBookingRecordLength) {
        return ShapeOfWholeRecord(record.data());
    }
    RecordShape shape;
    const BookingRecord fields = SplitBookingRecord(record);
    // An empty reader (a short record) goes unquoted too: the server refuses the statement.
    shape.LesDigits = IsAsciiDigits(fields.LesText);
    shape.LesEmpty = fields.LesText.empty();
    shape.DateDigits = fields.DateText.size() == 6 && IsAsciiDigits(fields.DateText);
    shape.TimeDigits = fields.TimeText.size() == 6 && IsAsciiDigits(fields.TimeText);
    shape.BadgeLength = TrimRight(fields.AswText).size();
    return shape;
}

void WriteStatement(std::string_view record, std::string_view terminalName, SqlDialect dialect,
                    bool skipExisting, StatementPlan* plan, std::string& statement) {
    const Fields fields(record);
    const StatementForm& form = FormOf(dialect);
    StatementWriter sql(statement, IsPlainRecord(record));
    if (plan != nullptr) {
        sql.RecordInto(*plan, record);
    }
    WriteHead(sql, fields, terminalName);
    form.WriteDate(sql, fields);
    sql << ", ";
    form.WriteTime(sql, fields);
    sql << ", ";
    WriteTail(sql, fields, form.CurrentTime);
    if (skipExisting) {
        WriteNotExisting(sql, form, fields, terminalName);
    }
    sql.Finish();
}

}  // namespace zubk
