/*
 * Keeps a table locked from a background mariadb client so that a test can stop a run at a known
 * statement. The constructor starts the client with the holding statement followed by DO
 * SLEEP(600), then waits until the server lists that sleeping session. Release kills every session
 * running that sleep and then drops the client. ToolWaits counts a user's sessions whose state
 * says they wait for a table.
 */
#include "support/table_hold.h"

#include <thread>

#include <gtest/gtest.h>

namespace zubk::testing {

namespace {}  // namespace

bool WaitWhileRunning(BackgroundProcess& run, const std::function<bool()>& condition) {
    // Polls every 20 ms up to kHangLimit. The condition is tried before the run's state, so a
    // condition met just as the run ends still counts.
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        if (!run.Running()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TableHold::TableHold(const TestDatabase& db, const std::filesystem::path& outputFolder,
                     const std::string& holding)
    : m_db(db) {
    std::filesystem::create_directories(outputFolder);
    m_client.emplace(
        "/usr/bin/mariadb",
        std::vector<std::string>{"--no-defaults", "-S", db.StateValue("ZUBK_TESTDB_SOCKET"), "-u",
                                 "root", "qxsystem", "-e", holding + "; DO SLEEP(600)"},
        outputFolder.string(), std::map<std::string, std::string>{}, outputFolder);
    EXPECT_TRUE(WaitWhileRunning(*m_client, [this] { return !HoldingConnections().empty(); }))
        << "nothing is held";
}

void TableHold::Release() {
    // KILL ends the sleep, and with the session its lock, before the client is dropped.
    for (const std::string& id : HoldingConnections()) {
        m_db.Execute("KILL " + id);
    }
    m_client.reset();
}

bool TableHold::ToolWaits(int count, const std::string& user) const {
    return std::stoi(m_db.Query("SELECT COUNT(*) FROM information_schema.processlist WHERE user = "
                                "'" +
                                (user.empty() ? m_db.User() : user) +
                                "' AND state LIKE 'Waiting for table%'")
                         .at(0)) >= count;
}

std::vector<std::string> TableHold::HoldingConnections() const {
    return m_db.Query(
        "SELECT id FROM information_schema.processlist WHERE info LIKE 'DO SLEEP(600)%'");
}

}  // namespace zubk::testing
