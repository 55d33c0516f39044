#pragma once

#include "db/database.h"
#include "db/database_error.h"

namespace zubk {

// A transaction on an open connection that is never committed: automatic commit is off while
// it lives, and it is rolled back when it ends, however that happens. For statements that
// must show whether they would work without changing anything.
class RolledBackTransaction {
public:
    explicit RolledBackTransaction(TDatabase& database) : m_database(database) {
        m_database.SetAutoCommit(false);
    }
    ~RolledBackTransaction() {
        try {
            m_database.Rollback();
            m_database.SetAutoCommit(true);
        } catch (const EDatabaseError&) {
            // The server rolls back what a session leaves open when the session ends.
            m_database.Close();
        }
    }
    RolledBackTransaction(const RolledBackTransaction&) = delete;
    RolledBackTransaction& operator=(const RolledBackTransaction&) = delete;

private:
    TDatabase& m_database;
};

}  // namespace zubk
