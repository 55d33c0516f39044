#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/test_database.h"

namespace zubk::testing {

// A program that should end at once but has not after this long hangs.
inline constexpr std::chrono::seconds kHangLimit{120};

// Waits, while the run goes on, until condition holds; false when the run ended first or the
// condition took longer than a run could.
bool WaitWhileRunning(BackgroundProcess& run, const std::function<bool()>& condition);

// Keeps the target table locked from a connection of its own, so that a run stops inside its
// next statement until the hold is let go: the test then knows where the run is.
class TableHold {
public:
    // holding: what the holding connection does before it sleeps; by default it locks the
    // target table.
    TableHold(const TestDatabase& db, const std::filesystem::path& outputFolder,
              const std::string& holding = "LOCK TABLES qxs402zpk WRITE");
    ~TableHold() { Release(); }
    TableHold(const TableHold&) = delete;
    TableHold& operator=(const TableHold&) = delete;

    void Release();

    // Whether a connection of the given user (the tests' user when empty) waits for the
    // table; count: how many must.
    bool ToolWaits(int count = 1, const std::string& user = {}) const;

private:
    std::vector<std::string> HoldingConnections() const;

    const TestDatabase& m_db;
    std::optional<BackgroundProcess> m_client;
};

}  // namespace zubk::testing
