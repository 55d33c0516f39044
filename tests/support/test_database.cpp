/*
 * Reads the state file of the tests' MariaDB server into a key-value map, and reaches the server
 * by running the mariadb client as root over its socket. The constructor parses and checks the
 * state, then kills sessions left sleeping by an earlier hold. Every other method reads the map,
 * and Query is the one path to the server that Execute, ImportedRows and that cleanup share.
 */
#include "support/test_database.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/fixtures.h"
#include "support/process.h"

namespace zubk::testing {

namespace {

// Values in the state file are single-quoted shell words; '\'' stands for a quote inside.
std::string Unquote(const std::string& word) {
    // Quote marks toggle quoting and are dropped, and outside quotes a backslash keeps the next
    // byte. Example: 'it'\''s' gives it's, with \' becoming a literal quote.
    std::string value;
    bool quoted = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '\'') {
            quoted = !quoted;
        } else if (word[i] == '\\' && !quoted && i + 1 < word.size()) {
            value += word[++i];
        } else {
            value += word[i];
        }
    }
    return value;
}

}  // namespace

TestDatabase::TestDatabase() {
    const char* statePath = std::getenv("ZUBK_TESTDB_STATE");
    if (statePath == nullptr) {
        throw std::runtime_error("ZUBK_TESTDB_STATE is not set: run the tests through ctest");
    }
    m_statePath = statePath;
    std::ifstream state(statePath);
    if (!state) {
        throw std::runtime_error(std::string("no test database state at ") + statePath);
    }
    std::string line;
    while (std::getline(state, line)) {
        // The key is the text before the first '=' and the value is the rest, unquoted. A later
        // line with the same key overwrites an earlier one, and lines without '=' or starting with
        // # are skipped.
        const auto equals = line.find('=');
        if (equals != std::string::npos && line[0] != '#') {
            m_values[line.substr(0, equals)] = Unquote(line.substr(equals + 1));
        }
    }
    // Checked here so that User, Password, ToolEnvironment and Query can call at() on these keys
    // without throwing later.
    for (const char* key :
         {"ODBCINI", "ZUBK_TESTDB_SOCKET", "ZUBK_TESTDB_USER", "ZUBK_TESTDB_PASSWORD"}) {
        if (m_values.count(key) == 0) {
            throw std::runtime_error(std::string("test database state lacks ") + key);
        }
    }
    // The tests of one server run one at a time, so a session that still holds a table for a
    // test (TableHold's DO SLEEP) is left from one that crashed: end it, or every later test
    // would wait at its lock.
    for (const std::string& id :
         Query("SELECT id FROM information_schema.processlist WHERE info LIKE 'DO SLEEP(600)%'")) {
        Execute("KILL " + id);
    }
}

const std::string& TestDatabase::StateValue(const std::string& key) const {
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        throw std::runtime_error("test database state lacks " + key);
    }
    return found->second;
}

std::map<std::string, std::string> TestDatabase::ToolEnvironment() const {
    return {{"ODBCINI", m_values.at("ODBCINI")}, {"LC_ALL", "C"}};
}

void TestDatabase::ResetTables() const {
    // The seed is scripts/testdb's, which the shell tests and benchmarks start from too.
    const ProcessResult result = RunProcess(ZUBK_TESTDB_SCRIPT, {"seed", m_statePath},
                                            std::filesystem::temp_directory_path().string());
    // A failed seed throws with the script's error output, so no test goes on with tables the seed
    // did not set.
    if (result.exitCode != 0) {
        throw std::runtime_error("seeding the tables failed\n" + result.errorOutput);
    }
}

std::string TestDatabase::ParameterFileFor(std::string_view dataSource, std::string_view dbSystem,
                                           std::string_view password) const {
    // An empty password means the state file's password.
    return ParameterFile(User(), password.empty() ? Password() : password, dataSource, dbSystem);
}

std::vector<std::string> TestDatabase::ImportedRows() const {
    return Query(
        "SELECT ZpkTrm, ZpkLes, ZpkDtm, ZpkUhr, ZpkAsw, ZpkZus, IFNULL(ZpkFcd,'NULL'), "
        "IFNULL(ZpkMld,'NULL'), ZpkLfd, TIMESTAMPDIFF(MINUTE, ZpkDat, NOW()) BETWEEN 0 AND 10 "
        "FROM qxs402zpk ORDER BY ZpkLfd");
}

std::vector<std::string> TestDatabase::Query(const std::string& sql) const {
    // With --batch and --skip-column-names the client prints tab-separated rows without a header,
    // and --raw keeps the values unescaped.
    const ProcessResult result =
        RunProcess("/usr/bin/mariadb",
                   {"--no-defaults", "-S", m_values.at("ZUBK_TESTDB_SOCKET"), "-u", "root",
                    "--batch", "--raw", "--skip-column-names", "qxsystem", "-e", sql},
                   std::filesystem::temp_directory_path().string());
    if (result.exitCode != 0) {
        throw std::runtime_error("query failed: " + sql + "\n" + result.errorOutput);
    }
    std::vector<std::string> rows;
    std::istringstream lines(result.output);
    std::string row;
    // Each output line becomes one element, so a statement with no result, as Execute sends,
    // yields an empty vector.
    while (std::getline(lines, row)) {
        rows.push_back(row);
    }
    return rows;
}

}  // namespace zubk::testing
