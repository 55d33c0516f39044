#pragma once

namespace zubk {

// What a failed database call means for the run. The database layer tells it from the
// driver's diagnostics; the record loop decides from it whether to go on, wait or stop.
enum class FailureKind {
    RecordRefused,   // the server refused the record's own values (a bad date, a too long text,
                     // a duplicate key): the next record is not affected
    Rejected,        // the server refused the statement for a reason that is not the record's
                     // (a missing privilege or table): the next one may fail alike
    Conflict,        // the server rolled the statement back to end a conflict with another
                     // session (a deadlock, a serialisation failure, a lock wait given up):
                     // neither the record's fault nor lasting; worth sending again
    LoginRefused,    // the server refused the login: trying again would only lock the account
    NotSetUp,        // no such data source, or its driver cannot be loaded: a person must act
    Unreachable,     // no connection could be opened; the statement was not sent
    Busy,            // another run for the terminal holds its lock, which a new session must
                     // take before it sends anything: waited for as a server that is away
    ConnectionLost,  // the connection broke while the statement was on its way
    TimedOut,        // the statement ran past its time limit and was cancelled
};

}  // namespace zubk
