#include "app/terminal_lock.h"

#include <string>

#include "db/database_error.h"

namespace zubk {

namespace {

// The text between apostrophes, each apostrophe doubled.
std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c;
        if (c == '\'') {
            quoted += '\'';
        }
    }
    quoted += '\'';
    return quoted;
}

bool IsGranted(std::string_view granted, std::string_view answer) {
    while (!granted.empty()) {
        const std::size_t bar = granted.find('|');
        if (granted.substr(0, bar) == answer) {
            return true;
        }
        if (bar == std::string_view::npos) {
            break;
        }
        granted.remove_prefix(bar + 1);
    }
    return false;
}

}  // namespace

TerminalLockStatement TerminalLockFor(ServerEngine engine, std::string_view terminalName,
                                      std::chrono::seconds wait) {
    const std::string name = Quoted("zubkimport " + std::string(terminalName));
    const std::string seconds = std::to_string(wait.count());
    switch (engine) {
        case ServerEngine::Oracle:
            // DBMS_LOCK (PL/SQL Packages and Types Reference): ALLOCATE_UNIQUE gives the name a
            // handle (it commits, which at the start of a session commits nothing), REQUEST
            // takes it in exclusive mode for the session (release_on_commit FALSE); 0 is
            // granted, 4 already held by this session. Needs EXECUTE on DBMS_LOCK.
            return {"DECLARE h VARCHAR2(128); r INTEGER; BEGIN DBMS_LOCK.ALLOCATE_UNIQUE(SUBSTR(" +
                        name + ", 1, 128), h); r := DBMS_LOCK.REQUEST(h, DBMS_LOCK.X_MODE, " +
                        seconds +
                        ", FALSE); IF r NOT IN (0, 4) THEN RAISE_APPLICATION_ERROR(-20101, "
                        "'zubkimport: DBMS_LOCK.REQUEST ' || r); END IF; END;",
                    ""};
        case ServerEngine::SqlServer:
            // sp_getapplock (SQL Server docs): an application lock owned by the session, given
            // up when it ends; 0 granted at once, 1 after a wait, below 0 not granted. The
            // resource is a constant or a variable, at most 255 characters.
            return {"DECLARE @r int, @name nvarchar(255) = LEFT(N" + name +
                        ", 255); EXEC @r = sp_getapplock @Resource = @name, @LockMode = "
                        "'Exclusive', @LockOwner = 'Session', @LockTimeout = " +
                        std::to_string(wait.count() * 1000) + "; SELECT @r;",
                    "0|1"};
        case ServerEngine::MariaDb:
        case ServerEngine::MySql:
        case ServerEngine::Other:
            break;
    }
    // GET_LOCK (MariaDB and MySQL): a named lock of the session, at most 64 characters, given
    // up when the session ends; 1 granted, 0 not within the wait.
    return {"SELECT GET_LOCK(LEFT(" + name + ", 64), " + seconds + ")", "1"};
}

void TakeTerminalLock(TDatabase& database, std::string_view terminalName,
                      std::chrono::seconds wait) {
    const TerminalLockStatement lock = TerminalLockFor(database.Engine(), terminalName, wait);
    const std::string name = "Sperre des Terminals '" + std::string(terminalName) + "'";
    const auto busy = [&](std::vector<DiagnosticRecord> records) {
        return TerminalLockError(FailureKind::Busy,
                                 name +
                                     " nicht erhalten: ein anderer Lauf fuer dieses Terminal "
                                     "importiert gerade (" +
                                     std::to_string(wait.count()) + " s gewartet)",
                                 std::move(records));
    };
    std::optional<std::string> answer;
    try {
        if (lock.Granted.empty()) {
            database.Execute(lock.Sql);
            return;
        }
        answer = database.QueryText(lock.Sql);
    } catch (const TerminalLockError&) {
        throw;
    } catch (const EDatabaseError& error) {
        for (const DiagnosticRecord& record : error.Records()) {
            if (record.NativeError == 20101) {
                throw busy(error.Records());
            }
        }
        throw TerminalLockError(error.Kind(), name + " nicht genommen", error.Records());
    }
    if (!answer || !IsGranted(lock.Granted, *answer)) {
        throw busy({});
    }
}

}  // namespace zubk
