#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace zubk::testing {

// The report that --report wrote, key by key; a test fails when the file is not there, or does
// not hold its keys in their order, each once on a line of its own. The keys that differ
// from run to run (started, elapsed_s) must have their form, and are left out unless asked for,
// so that the reports of two runs compare as wholes.
std::map<std::string, std::string> ReadCompleteReport(const std::filesystem::path& path,
                                                      bool withTimes = false);

// A base for tests that run the built program, as a scheduled job does, on a bookings file in
// a folder of their own against the private server: the parameter file beside the input, the
// run with its report, the reject file and the rows the run left.
class ImportTest : public ::testing::Test {
protected:
    static constexpr std::string_view kInput = "bookings.txt";
    static constexpr std::string_view kRejectFile = "rejects.txt";

    void SetUp() override { m_db.ResetTables(); }

    // The parameter file in/VEXLO00P.TXT: the tests' user on m_dataSource with m_dbSystem's
    // statements, REJECT_FILE (none when empty), then the extra entries (OptionalSetting,
    // numbered from 6 on).
    void WriteSettings(std::string_view rejectFile = kRejectFile, std::string_view extra = {});

    std::string InputPath(std::string_view name = kInput) const;
    // Where the reject file of an input in in/ goes, for the REJECT_FILE of WriteSettings.
    std::filesystem::path RejectPath(std::string_view input = kInput) const;
    std::filesystem::path ReportPath() const { return m_dir.Path() / "report.txt"; }

    // The command line of a run on input for m_terminal, with --report.
    std::vector<std::string> Arguments(const std::string& input) const;

    // Writes the bookings to in/name and runs on them.
    ProcessResult Import(std::string_view bookings, std::string_view name = kInput) const;
    // A run on input; wrapper: a program and its arguments that run the tool, e.g. setpriv.
    ProcessResult RunOn(const std::string& input,
                        const std::vector<std::string>& wrapper = {}) const;
    ProcessResult RunWith(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& wrapper = {}) const;
    // Writes the bookings to in/name and starts a run on them that the test goes on beside;
    // its output goes to the folder outputName.
    std::unique_ptr<BackgroundProcess> StartImport(std::string_view bookings,
                                                   std::string_view name = kInput,
                                                   std::string_view outputName = "run") const;

    // "N Saetze kopiert aus Datei ..."
    std::string Summary(std::size_t statements, std::string_view name = kInput) const;
    std::size_t RowCount() const;
    // The record numbers in the reject file of input; none when there is no reject file.
    std::vector<int> Rejected(std::string_view input = kInput) const;
    std::map<std::string, std::string> Report() const { return ReadCompleteReport(ReportPath()); }

    // Records 0..total-1 (NumberedRecord) are each a row or in the reject file, never both but
    // for at most inFlight.
    void ExpectEveryRecordAccountedFor(std::size_t total, int inFlight = 0,
                                       std::string_view input = kInput) const;

    TestDatabase m_db;
    TempDir m_dir;
    std::string m_rejectFile{kRejectFile};
    // What WriteSettings names, and the terminal that Arguments passes.
    std::string m_dataSource = "zubk_oracle";
    std::string m_dbSystem = "ORACLE";
    std::string m_terminal = "ZutCtrl";
    // Variables that the runs get beside, or instead of, the test server's (ODBCINI).
    std::map<std::string, std::string> m_environment;

private:
    std::map<std::string, std::string> Environment() const;
};

}  // namespace zubk::testing
