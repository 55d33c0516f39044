#include "transfer/statement_builder.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/text_encoding.h"
#include "transfer/booking_record.h"

namespace zubk {

namespace {

constexpr std::size_t kTypicalStatementSize = 512;

// Writes statement text in UTF-8, with every apostrophe inside an SQL string literal doubled.
// Record fields are code page 1252 and converted as they are written; the terminal name is
// UTF-8 already. A backslash is an ordinary character in every dialect: MySQL and MariaDB
// connections run with NO_BACKSLASH_ESCAPES for it.
//
// The text goes straight into the string's whole capacity, which the string keeps from record
// to record; Finish cuts the string to what was written. Pieces of the statement are short and
// many, and a copy of a known length costs a few instructions where an append costs a call.
class StatementWriter {
public:
    // plainRecord: the record has no apostrophe and no byte above 0x7F, so that its fields are
    // written as they are. Every text given to LiteralText comes from the record or is an ASCII
    // constant without an apostrophe.
    StatementWriter(std::string& out, bool plainRecord) : m_out(out), m_plainRecord(plainRecord) {
        m_out.reserve(kTypicalStatementSize);
        m_out.resize(m_out.capacity());
        m_next = m_out.data();
        m_end = m_next + m_out.size();
    }

    void Finish() { m_out.resize(static_cast<std::size_t>(m_next - m_out.data())); }

    // Notes every piece that follows in plan: bytes of record, or text of the statement's own.
    void RecordInto(StatementPlan& plan, std::string_view record) {
        m_plan = &plan;
        m_record = record;
    }

    StatementWriter& operator<<(std::string_view sql) {
        Append(sql);
        return *this;
    }

    // The inside of a literal whose quotes the surrounding SQL text supplies, from a record
    // field. Every byte above 0x7F is a cp1252 character; UTF-8 never writes an apostrophe
    // inside a multi-byte character, so doubling the apostrophes keeps every literal closed.
    StatementWriter& LiteralText(std::string_view cp1252) {
        if (m_plainRecord) {
            Append(cp1252);
            return *this;
        }
        m_converted.clear();
        for (std::size_t apostrophe = cp1252.find('\''); apostrophe != std::string_view::npos;
             apostrophe = cp1252.find('\'')) {
            AppendCp1252AsUtf8(m_converted, cp1252.substr(0, apostrophe + 1));
            m_converted += '\'';
            cp1252.remove_prefix(apostrophe + 1);
        }
        AppendCp1252AsUtf8(m_converted, cp1252);
        Append(m_converted);
        return *this;
    }

    StatementWriter& Quoted(std::string_view cp1252) {
        Append("'");
        LiteralText(cp1252);
        Append("'");
        return *this;
    }

    StatementWriter& QuotedUtf8(std::string_view utf8) {
        Append("'");
        for (std::size_t apostrophe = utf8.find('\''); apostrophe != std::string_view::npos;
             apostrophe = utf8.find('\'')) {
            Append(utf8.substr(0, apostrophe + 1));
            Append("'");
            utf8.remove_prefix(apostrophe + 1);
        }
        Append(utf8);
        Append("'");
        return *this;
    }

private:
    void Append(std::string_view text) {
        if (text.empty()) {
            return;  // an empty field's view may point nowhere, which memcpy must not be given
        }
        if (m_plan != nullptr) {
            Note(text);
        }
        if (text.size() > static_cast<std::size_t>(m_end - m_next)) {
            Grow(text.size());
        }
        std::memcpy(m_next, text.data(), text.size());
        m_next += text.size();
    }

    void Grow(std::size_t room) {
        const auto written = static_cast<std::size_t>(m_next - m_out.data());
        m_out.resize(std::max(2 * m_out.size(), written + room));
        m_next = m_out.data() + written;
        m_end = m_out.data() + m_out.size();
    }

    void Note(std::string_view text) {
        // Compared as addresses: a view into the record is a field, anything else is text.
        if (std::less_equal<>()(m_record.data(), text.data()) &&
            std::less<>()(text.data(), m_record.data() + m_record.size())) {
            m_plan->AddRecordBytes(static_cast<std::size_t>(text.data() - m_record.data()),
                                   text.size());
        } else {
            m_plan->AddText(text);
        }
    }

    std::string& m_out;
    StatementPlan* m_plan = nullptr;
    std::string_view m_record;
    char* m_next = nullptr;
    char* m_end = nullptr;
    bool m_plainRecord;
    // A field of a record that is not plain, converted and with its apostrophes doubled.
    std::string m_converted;
};

// Whether the record's fields need neither conversion nor doubled apostrophes: one pass over
// the bytes, which nearly every record passes.
bool IsPlainRecord(std::string_view record) {
    // Two reductions without an early exit, which the compiler turns into vector instructions.
    unsigned char high = 0;
    unsigned char apostrophes = 0;
    for (const char c : record) {
        high |= static_cast<unsigned char>(c);
        apostrophes |= static_cast<unsigned char>(c == '\'');
    }
    return high < 0x80 && apostrophes == 0;
}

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
void WritePairsJoined(StatementWriter& sql, std::string_view field, std::string_view separator) {
    sql.LiteralText(Columns(field, 1, 2)).LiteralText(separator);
    sql.LiteralText(Columns(field, 3, 4)).LiteralText(separator);
    sql.LiteralText(Columns(field, 5, 6));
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
    sql << "INSERT INTO QXSYSTEM.Qxs402Zpk(ZpkTrm, ZpkLes, ZpkDtm, ZpkUhr, ZpkAsw, ZpkZus, "
           " ZpkFcd, ZpkMld, ZpkDat, ZpkLfd) SELECT DISTINCT ";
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
    WritePairsJoined(sql, fields.DateText, ".");
    sql << "', 4), 120), 120)";
}

void WriteMsSqlTime(StatementWriter& sql, const BookingRecord& fields) {
    sql << "CONVERT(DATETIME, CONVERT(varchar(10), "
        << "CONVERT(datetime, '";
    sql.LiteralText("01.").LiteralText(Columns(fields.DateText, 3, 4)).LiteralText(".");
    sql.LiteralText(Columns(fields.DateText, 5, 6)) << "', 4), 120) + ";
    sql << "' ";
    WritePairsJoined(sql, fields.TimeText, ":");
    sql << "', 120)";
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
    sql << "zzsnum, NULL, NULL, " << currentTime << "'";
    sql.LiteralText(fields.LfdText) << "'from qxsystem.qxs405Zzs where zzstcd =  '";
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
void WriteSameLes(StatementWriter& sql, SqlDialect dialect, const BookingRecord& fields) {
    if (IsAsciiDigits(fields.LesText) && !fields.LesText.empty()) {
        sql << (dialect == SqlDialect::MySql ? "ZpkLes <=> " : "ZpkLes = ") << fields.LesText;
        return;
    }
    WriteSameValue(sql, dialect, "ZpkLes", [&] {
        WriteForTheCodesRow(sql, [&] {
            sql << "CAST(";
            sql.Quoted(fields.LesText);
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
void WriteNotExisting(StatementWriter& sql, const StatementForm& form, const BookingRecord& fields,
                      std::string_view terminalName) {
    const SqlDialect dialect = form.Dialect;
    sql << " AND NOT EXISTS (SELECT 1 FROM QXSYSTEM.Qxs402Zpk WHERE ";
    WriteSameText(sql, dialect, "ZpkTrm", [&] { sql.QuotedUtf8(terminalName); });
    sql << " AND ";
    WriteSameLes(sql, dialect, fields);
    sql << " AND ";
    WriteSameValue(sql, dialect, "ZpkDtm",
                   [&] { WriteForTheCodesRow(sql, [&] { form.WriteDate(sql, fields); }); });
    sql << " AND ";
    if (dialect == SqlDialect::Oracle) {
        const auto time = [&] { WriteForTheCodesRow(sql, [&] { form.WriteTime(sql, fields); }); };
        sql << "(to_char(ZpkUhr,'hh24miss') = to_char(";
        time();
        sql << ",'hh24miss') OR (ZpkUhr IS NULL AND ";
        time();
        sql << " IS NULL))";
    } else {
        WriteSameValue(sql, dialect, "ZpkUhr",
                       [&] { WriteForTheCodesRow(sql, [&] { form.WriteTime(sql, fields); }); });
    }
    sql << " AND ";
    WriteSameText(sql, dialect, "ZpkAsw", [&] { sql.Quoted(TrimRight(fields.AswText)); });
    sql << " AND ";
    WriteSameText(sql, dialect, "ZpkLfd", [&] { sql.Quoted(fields.LfdText); });
    sql << ")";
}

// The statement for the record, written into statement; with plan, also noted there as the
// plan of the record's shape.
void WriteStatement(std::string_view record, std::string_view terminalName, SqlDialect dialect,
                    bool skipExisting, StatementPlan* plan, std::string& statement) {
    const BookingRecord fields = SplitBookingRecord(record);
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

}  // namespace

void BuildInsertStatement(std::string_view record, std::string_view terminalName,
                          SqlDialect dialect, bool skipExisting, std::string& statement) {
    WriteStatement(record, terminalName, dialect, skipExisting, nullptr, statement);
}

void StatementPlan::AddText(std::string_view text) {
    m_text += text;
    m_textSinceLastPiece += text.size();
    m_length += text.size();
}

void StatementPlan::AddRecordBytes(std::size_t offset, std::size_t length) {
    if (m_textSinceLastPiece == 0 && !m_pieces.empty() &&
        m_pieces.back().RecordOffset + m_pieces.back().RecordLength == offset) {
        m_pieces.back().RecordLength += length;
    } else {
        m_pieces.push_back(Piece{m_textSinceLastPiece, offset, length});
        m_textSinceLastPiece = 0;
    }
    m_length += length;
}

void StatementPlan::Write(std::string_view record, std::string& statement) const {
    statement.resize(m_length);
    char* out = statement.data();
    const char* text = m_text.data();
    for (const Piece& piece : m_pieces) {
        std::memcpy(out, text, piece.TextLength);
        out += piece.TextLength;
        text += piece.TextLength;
        std::memcpy(out, record.data() + piece.RecordOffset, piece.RecordLength);
        out += piece.RecordLength;
    }
    std::memcpy(out, text, m_textSinceLastPiece);
}

InsertStatementBuilder::InsertStatementBuilder(std::string_view terminalName, SqlDialect dialect,
                                               bool skipExisting)
    : m_terminalName(terminalName), m_dialect(dialect), m_skipExisting(skipExisting) {}

void InsertStatementBuilder::Build(std::string_view record, std::string& statement) {
    if (record.size() != kBookingRecordLength || !IsPlainRecord(record)) {
        BuildInsertStatement(record, m_terminalName, m_dialect, m_skipExisting, statement);
        return;
    }
    // What the statement's text depends on beyond the bytes it copies: whether the reader
    // field is digits, and how long the badge is without its trailing blanks.
    const BookingRecord fields = SplitBookingRecord(record);
    const std::size_t shape =
        (IsAsciiDigits(fields.LesText) ? kBadgeLengths : 0) + TrimRight(fields.AswText).size();
    static_assert(kBadgeLengths == 14, "a badge has 13 columns");
    Shape& known = m_shapes.at(shape);
    switch (known.State) {
        case PlanState::Usable:
            known.Plan.Write(record, statement);
            return;
        case PlanState::Unusable:
            BuildInsertStatement(record, m_terminalName, m_dialect, m_skipExisting, statement);
            return;
        case PlanState::NotYetMade:
            break;
    }
    WriteStatement(record, m_terminalName, m_dialect, m_skipExisting, &known.Plan, statement);
    // The plan is followed only when it gives this record's statement exactly.
    std::string again;
    known.Plan.Write(record, again);
    known.State = again == statement ? PlanState::Usable : PlanState::Unusable;
}

}  // namespace zubk
