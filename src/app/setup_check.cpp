#include "app/setup_check.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/check_texts.h"
#include "app/connection_setup.h"
#include "app/reject_path.h"
#include "app/run.h"
#include "app/run_texts.h"
#include "app/server_session.h"
#include "app/terminal_lock.h"
#include "common/console_texts.h"
#include "common/exit_codes.h"
#include "common/text_encoding.h"
#include "db/data_module.h"
#include "db/database_error.h"
#include "db/rolled_back_transaction.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/system_error.h"
#include "settings/connection_settings.h"
#include "settings/parameter_file.h"
#include "settings/settings_reader.h"
#include "transfer/input_file.h"
#include "transfer/record_framing.h"
#include "transfer/statement_builder.h"

namespace zubk {

namespace {

constexpr int kCheckArgCount = 5;  // the program, --check and three arguments

// The table names exactly as the statements write them.
constexpr std::string_view kTargetTable = "QXSYSTEM.Qxs402Zpk";
constexpr std::string_view kCodeTable = "qxsystem.qxs405Zzs";

// A well-formed record whose values every dialect accepts: 01.01.2024 00:00:00, running
// number 001, reader 01, code 000.
constexpr std::string_view kSampleRecord = "010124000000001010000000000000000";
static_assert(kSampleRecord.size() == 33);

// The lines of the check and what failed among them.
class CheckLog {
public:
    explicit CheckLog(Console& console) : m_console(console) {}

    void Ok(std::string_view subject, std::string_view detail = {}) {
        ++m_checks;
        PrintCheckOk(m_console, subject, detail);
    }

    void Failed(CheckFault fault, std::string_view subject, std::string_view problem,
                std::string_view details = {}) {
        ++m_checks;
        m_faults.push_back(fault);
        PrintCheckFailed(m_console, subject, problem, details);
    }

    // Passed, with something the operator should know.
    void Warning(std::string_view subject, std::string_view note) {
        ++m_checks;
        ++m_warnings;
        PrintCheckWarning(m_console, subject, note);
    }

    int Finish() {
        const int exitCode = SetupCheckExitCode(m_faults);
        PrintCheckSummary(m_console, m_faults.size(), m_checks, exitCode, m_warnings);
        return exitCode;
    }

    Console& Output() { return m_console; }

private:
    Console& m_console;
    std::size_t m_checks = 0;
    std::size_t m_warnings = 0;
    std::vector<CheckFault> m_faults;
};

// Every line of the parameter file that a run does not read: a setting written there but
// dropped (a last single line, entries out of step, an unknown or repeated key) would leave the
// check passing and the run doing something else. The run reads the file by its rules as ever.
void CheckParameterFileLines(CheckLog& log, const std::string& path) {
    const std::optional<std::string> content = ReadParameterFile(path);
    if (!content) {
        return;  // read a moment ago; what went wrong now shows in the run
    }
    const std::vector<std::string_view> keys = SettingKeys();
    for (const LineNotUsed& unused : LinesNotUsed(keys, *content)) {
        std::string problem;
        switch (unused.Why) {
            case LineNotUsed::Reason::LastSingleLine:
                problem = CheckLastSingleLine();
                break;
            case LineNotUsed::Reason::OutOfStep:
                problem = CheckKeyWhereSectionBelongs(unused.Key);
                break;
            case LineNotUsed::Reason::UnknownKey:
                problem = CheckUnknownKey(unused.Key);
                break;
            case LineNotUsed::Reason::KeyAgain:
                problem = CheckKeyAgain(unused.Key, unused.EarlierLine);
                break;
        }
        log.Failed(CheckFault::Settings,
                   CheckParameterFileLineSubject(log.Output(), path, unused.Line), problem);
    }
}

void CheckRejectFolder(CheckLog& log, const RunSettings& settings,
                       const std::string& inputFileName) {
    if (settings.RejectFile.empty()) {
        log.Ok(CheckNoRejectFile(), CheckNoRejectFileDetail());
        return;
    }
    const std::optional<std::string> path =
        ResolveRejectPath(settings.RejectFile, inputFileName, settings.ParameterFile);
    if (!path) {
        log.Failed(CheckFault::Settings, CheckNoRejectFile(), CheckRejectFileNamesItsInput());
        return;
    }
    const std::string subject = CheckRejectFolderSubject(log.Output(), *path);
    if (const auto problem = ProbeRejectFolder(*path)) {
        log.Failed(CheckFault::Settings, subject,
                   problem->Missing ? std::string(CheckRejectFolderMissing())
                                    : CheckRejectFolderNotWritable(problem->Reason));
        return;
    }
    log.Ok(subject);
}

void CheckInputFile(CheckLog& log, const std::string& inputFileName) {
    const std::string subject = CheckInputFileSubject(log.Output(), inputFileName);
    std::optional<InputFile> input;
    FramedRecords records;
    try {
        input = InputFile::Load(inputFileName);
        if (!input) {
            log.Failed(CheckFault::InputUnusable, subject, CheckInputFileMissing());
            return;
        }
        records = FrameRecords(input->Content());
    } catch (const InputFileReadError& error) {
        log.Failed(CheckFault::InputUnusable, subject, CheckInputFileUnreadable(error.what()));
        return;
    } catch (const InputFileDamaged& damage) {
        log.Failed(CheckFault::InputUnusable, subject, CheckInputFileUnreadable(damage.what()));
        return;
    }
    std::string malformedLines;
    std::size_t malformed = 0;
    for (const InputRecord& record : records) {
        if (const auto reason = WhyMalformed(record)) {
            ++malformed;
            malformedLines += CheckMalformedRecordLine(record.Number, record.Offset, *reason);
            malformedLines += '\n';
        }
    }
    if (malformed > 0) {
        log.Failed(CheckFault::RecordsMalformed, subject,
                   CheckRecordsMalformed(malformed, records.size()), malformedLines);
        return;
    }
    log.Ok(subject, CheckRecordCount(records.size()));
}

// The checks that need the server, on one connection, through the same session as a run's:
// its set-up, its watchdog, and a last resort that ends the check when a call never comes back.
class DatabaseCheck {
public:
    DatabaseCheck(CheckLog& log, TDatabase& database, SqlDialect dialect, std::string login)
        : m_log(log), m_database(database), m_dialect(dialect), m_login(std::move(login)) {}

    void Run(std::string_view terminalName, bool skipExisting) {
        const ServerSession session(
            m_database,
            [this](std::chrono::seconds waited, WatchedCall call) { return GiveUp(waited, call); });
        const std::string loginSubject = CheckLoginSubject(m_database.AliasName, m_login);
        if (!LogIn(loginSubject, terminalName)) {
            return;
        }
        ShowServerUser(loginSubject);
        if (skipExisting) {
            m_log.Ok(CheckTerminalLockSubject(terminalName));
        }
        const bool namesCaseSensitive = m_dialect == SqlDialect::MySql && CheckTableNameCase();
        CheckCodeTable();
        CheckPrivilege("INSERT", kTargetTable, [&] {
            const RolledBackTransaction transaction(m_database);
            m_database.Execute(ProbeInsertStatement(terminalName, m_dialect));
        });
        if (skipExisting) {
            CheckPrivilege("SELECT", kTargetTable, [&] {
                m_database.QueryText("SELECT COUNT(*) FROM " + std::string(kTargetTable) +
                                     " WHERE 1=0");
            });
        }
        // Tables created under exactly the names the statements write (MySQL 8's way) work
        // with case-sensitive names: the privilege checks above used those names.
        if (namesCaseSensitive) {
            if (m_privilegesPassed) {
                m_log.Warning(CheckTableNameCaseSubject(), CheckTableNamesExactCase());
            } else {
                m_log.Failed(CheckFault::DatabaseRefused, CheckTableNameCaseSubject(),
                             CheckTableNamesCaseSensitive());
            }
        }
    }

private:
    bool LogIn(const std::string& subject, std::string_view terminalName) {
        m_subject = subject;
        try {
            // A session of a run with SKIP_EXISTING takes the terminal's lock as it opens.
            m_database.Open();
            return true;
        } catch (const TerminalLockError& error) {
            m_log.Ok(subject);
            m_log.Failed(
                CheckFault::DatabaseRefused, CheckTerminalLockSubject(terminalName),
                error.Kind() == FailureKind::Busy ? error.Context() : CheckTerminalLockMissing(),
                error.what());
            return false;
        } catch (const EDatabaseError& error) {
            m_log.Failed(CheckFault::DatabaseRefused, subject, LoginProblem(error.Kind()),
                         error.what());
            return false;
        }
    }

    static std::string_view LoginProblem(FailureKind failure) {
        switch (failure) {
            case FailureKind::LoginRefused:
                return CheckLoginRefused();
            case FailureKind::NotSetUp:
                return CheckDataSourceNotSetUp();
            case FailureKind::Unreachable:
                return CheckServerUnreachable();
            default:
                return CheckLoginFailed();
        }
    }

    // The account the server sees, so that a login the data source completes (an empty LOGIN,
    // integrated authentication) shows whom it makes.
    void ShowServerUser(const std::string& subject) {
        try {
            const std::optional<std::string> user =
                m_database.QueryText(CurrentUserQuery(m_dialect));
            m_log.Ok(subject, user ? CheckServerUser(*user) : CheckServerUserUnknown());
        } catch (const EDatabaseError&) {
            m_log.Ok(subject, CheckServerUserUnknown());
        }
    }

    // The statements write QXSYSTEM.Qxs402Zpk and qxsystem.qxs405Zzs; a server that folds
    // table names to lower case finds both, one that does not only tables of exactly those
    // names. True when it does not: its line follows the privilege checks, which tell.
    bool CheckTableNameCase() {
        const std::string subject(CheckTableNameCaseSubject());
        try {
            const std::optional<std::string> value =
                m_database.QueryText("SELECT @@lower_case_table_names");
            if (value && *value == "0") {
                return true;
            }
            m_log.Ok(subject, CheckTableNameCaseDetail(value.value_or("NULL")));
        } catch (const EDatabaseError& error) {
            m_log.Failed(CheckFault::DatabaseRefused, subject, CheckLoginFailed(), error.what());
        }
        return false;
    }

    void CheckCodeTable() {
        std::optional<std::string> count;
        const bool readable = CheckPrivilege("SELECT", kCodeTable, [&] {
            count = m_database.QueryText("SELECT COUNT(*) FROM " + std::string(kCodeTable));
        });
        if (!readable) {
            return;
        }
        const std::string subject = CheckRowsSubject(kCodeTable);
        if (!count || *count == "0") {
            m_log.Failed(CheckFault::DatabaseRefused, subject, CheckNoRows());
        } else {
            m_log.Ok(subject, *count);
        }
    }

    template <typename Probe>
    bool CheckPrivilege(std::string_view privilege, std::string_view table, Probe probe) {
        const std::string subject = CheckPrivilegeSubject(privilege, table);
        m_subject = subject;
        try {
            probe();
        } catch (const EDatabaseError& error) {
            m_privilegesPassed = false;
            // The INSERT probe reads the code table too: a SELECT that the server denies there
            // needs that grant, not an INSERT.
            const std::optional<std::string_view> selected =
                privilege == "INSERT" ? SelectDeniedIn(error.what()) : std::nullopt;
            m_log.Failed(CheckFault::DatabaseRefused, subject,
                         selected ? CheckProbeSelectDenied(*selected)
                                  : CheckPrivilegeMissing(privilege, table),
                         error.what());
            return false;
        }
        m_log.Ok(subject);
        return true;
    }

    // The server does not answer even a cancel: say so, and end without waiting for it.
    int GiveUp(std::chrono::seconds waited, WatchedCall call) {
        m_log.Failed(CheckFault::DatabaseRefused, m_subject,
                     CheckNoAnswer(waited.count(), WatchedCallName(call)));
        return m_log.Finish();
    }

    CheckLog& m_log;
    TDatabase& m_database;
    SqlDialect m_dialect;
    std::string m_login;
    std::string m_subject;  // the check under way, for GiveUp
    bool m_privilegesPassed = true;
};

}  // namespace

std::optional<std::string_view> SelectDeniedIn(std::string_view message) {
    // The servers name the statement or permission denied in English keywords whatever their
    // language: MySQL and MariaDB "SELECT command denied to user ... for table `qxsystem`.
    // `qxs405zzs`" (error 1142), SQL Server "The SELECT permission was denied on the object
    // 'qxs405Zzs' ..." (error 229). Oracle names neither.
    if (message.find("SELECT") == std::string_view::npos ||
        message.find("INSERT") != std::string_view::npos) {
        return std::nullopt;
    }
    std::string lower(message);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("qxs402zpk") != std::string::npos ? kTargetTable : kCodeTable;
}

int SetupCheckExitCode(std::span<const CheckFault> faults) {
    int exitCode = kExitSuccess;
    for (const CheckFault fault : faults) {
        switch (fault) {
            case CheckFault::RecordsMalformed:
                exitCode = std::max(exitCode, kExitRecordsRejected);
                break;
            case CheckFault::InputUnusable:
                exitCode = std::max(exitCode, kExitRunFailed);
                break;
            case CheckFault::DatabaseRefused:
                exitCode = std::max(exitCode, kExitRunStopped);
                break;
            case CheckFault::Settings:
                exitCode = std::max(exitCode, kExitSettingsMissing);
                break;
        }
    }
    return exitCode;
}

std::string_view CurrentUserQuery(SqlDialect dialect) {
    switch (dialect) {
        case SqlDialect::Oracle:
            return "SELECT USER FROM DUAL";
        case SqlDialect::MsSql:
            return "SELECT SUSER_SNAME()";
        case SqlDialect::MySql:
            break;
    }
    return "SELECT CURRENT_USER()";
}

std::string ProbeInsertStatement(std::string_view terminalName, SqlDialect dialect) {
    std::string statement;
    BuildInsertStatement(kSampleRecord, terminalName, dialect, false, statement);
    statement += " AND 1=0";
    return statement;
}

int RunSetupCheck(int argc, const char* const argv[], Console& console) {
    if (argc != kCheckArgCount) {
        PrintWithBannerAndUsage(console, PrintArgumentCountError);
        return kExitArgumentCount;
    }
    // As a run takes them: the terminal name in UTF-8, the file name as given.
    const std::string terminalName = Utf8OrCp1252ToUtf8(argv[3] != nullptr ? argv[3] : "");
    const std::string inputFileName = argv[4] != nullptr ? argv[4] : "";

    Tdm1 dm1;
    TDatabase& database = dm1.KESTRAVON;
    RunSettings settings;
    if (const int code = LoadConnectionSettings(inputFileName, console, database, settings);
        code != 0) {
        return code;
    }
    const SqlDialect dialect = *DialectFor(settings.DbSystem);
    SetUpConnection(database, settings, terminalName);
    const std::string login(database.Params.Value("USER NAME"));

    CheckLog log(console);
    log.Ok(CheckParameterFileSubject(console, settings.ParameterFile),
           CheckParameterFileDetail(settings.DbSystem, database.AliasName, login));
    CheckParameterFileLines(log, settings.ParameterFile);
    CheckRejectFolder(log, settings, inputFileName);
    CheckInputFile(log, inputFileName);
    DatabaseCheck(log, database, dialect, login).Run(terminalName, settings.SkipExisting);
    return log.Finish();
}

}  // namespace zubk
