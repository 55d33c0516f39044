/*
 * Runs the built tool as a child process in a temporary folder against the test database, then
 * reads back what it left. It reads the --report file, the reject file and the rows in qxs402zpk.
 * WriteSettings must come first: it writes the parameter file and records the reject-file name
 * that RejectPath and Rejected later rebuild. Import, RunOn, RunWith and StartImport all go
 * through Arguments and Environment, so every run gets the same command line shape, working folder
 * and variables.
 */
#include "support/import_test.h"

#include <regex>
#include <sstream>

#include "support/accounting.h"
#include "support/fixtures.h"

namespace zubk::testing {

namespace {

// The report's keys in the exact order the tool must write them, one per line.
constexpr std::string_view kReportKeys[] = {
    "exit_code",        "input_file",     "records",          "statements",
    "rows_inserted",    "inserted",       "inserted_nothing", "refused",
    "malformed",        "not_attempted",  "in_doubt",         "skip_existing",
    "reject_file",      "reject_records", "reject_file_ok",   "input_changed",
    "stop_reason",      "input_missing",  "given_up",         "rows_unknown",
    "conflict_retries", "batch_size",     "batching",         "batching_off_reason",
    "started",          "elapsed_s",      "version",          "input_path"};

}  // namespace

std::map<std::string, std::string> ReadCompleteReport(const std::filesystem::path& path,
                                                      bool withTimes) {
    std::map<std::string, std::string> values;
    EXPECT_TRUE(std::filesystem::exists(path)) << "no report at " << path;
    const std::string text = ReadWhole(path);
    // An empty report passes here but then fails the key-count check below.
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "the report's last line is cut off";
    std::istringstream lines(text);
    std::string line;
    std::size_t at = 0;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        // A line without '=' is reported here, and the loop still goes on to count it.
        EXPECT_NE(equals, std::string::npos) << line;
        const std::string key = line.substr(0, equals);
        EXPECT_LT(at, std::size(kReportKeys)) << "more lines than keys: " << line;
        // Guards the array index, so that extra lines are reported rather than read past the end.
        if (at < std::size(kReportKeys)) {
            EXPECT_EQ(key, kReportKeys[at]) << text;
        }
        // emplace fails on a key already seen, which catches a key written twice.
        EXPECT_TRUE(values.emplace(key, line.substr(equals + 1)).second) << "twice: " << key;
        ++at;
    }
    EXPECT_EQ(at, std::size(kReportKeys)) << text;
    static const std::regex kStarted(
        "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}");
    static const std::regex kElapsed("[0-9]+\\.[0-9]{3}");
    // operator[] inserts an empty value for a missing key, which then fails the match instead of
    // throwing.
    EXPECT_TRUE(std::regex_match(values["started"], kStarted)) << values["started"];
    EXPECT_TRUE(std::regex_match(values["elapsed_s"], kElapsed)) << values["elapsed_s"];
    // Both times are checked for form even when they are dropped, so a malformed time is never
    // hidden.
    if (!withTimes) {
        values.erase("started");
        values.erase("elapsed_s");
    }
    return values;
}

void ImportTest::WriteSettings(std::string_view rejectFile, std::string_view extra) {
    // Stored so that RejectPath can rebuild the same name the tool is told to use.
    m_rejectFile = rejectFile;
    m_dir.Write(
        "in/VEXLO00P.TXT",
        m_db.ParameterFileFor(m_dataSource, m_dbSystem) +
            (rejectFile.empty() ? std::string() : OptionalSetting(5, "REJECT_FILE", rejectFile)) +
            std::string(extra));
}

std::string ImportTest::InputPath(std::string_view name) const {
    return (m_dir.Path() / "in" / std::string(name)).string();
}

std::filesystem::path ImportTest::RejectPath(std::string_view input) const {
    std::string name;
    // Without '*', the name is appended: "bookings.txt" with "rejects.txt" gives
    // "bookings.txt.rejects.txt". Otherwise each '*' is replaced by the input name, so "*.rej"
    // gives "bookings.txt.rej".
    if (m_rejectFile.find('*') == std::string::npos) {
        name = std::string(input) + "." + m_rejectFile;
    } else {
        for (const char c : m_rejectFile) {
            name += c == '*' ? std::string(input) : std::string(1, c);
        }
    }
    return m_dir.Path() / "in" / name;
}

std::vector<std::string> ImportTest::Arguments(const std::string& input) const {
    // Options come before the three positional arguments: section, terminal and input file.
    return {"--report", ReportPath().string(), "VEXLO62P", m_terminal, input};
}

ProcessResult ImportTest::Import(std::string_view bookings, std::string_view name) const {
    m_dir.Write("in/" + std::string(name), bookings);
    return RunOn(InputPath(name));
}

ProcessResult ImportTest::RunOn(const std::string& input,
                                const std::vector<std::string>& wrapper) const {
    return RunWith(Arguments(input), wrapper);
}

ProcessResult ImportTest::RunWith(const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& wrapper) const {
    if (wrapper.empty()) {
        return RunProcess(ZUBK_BINARY, arguments, m_dir.Path().string(), Environment());
    }
    // Example: wrapper {"setpriv", "--x"} runs setpriv with "--x", then the tool, then its own
    // arguments.
    std::vector<std::string> all(wrapper.begin() + 1, wrapper.end());
    all.push_back(ZUBK_BINARY);
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProcess(wrapper.front(), all, m_dir.Path().string(), Environment());
}

std::unique_ptr<BackgroundProcess> ImportTest::StartImport(std::string_view bookings,
                                                           std::string_view name,
                                                           std::string_view outputName) const {
    m_dir.Write("in/" + std::string(name), bookings);
    const auto outputFolder = m_dir.Path() / std::string(outputName);
    // The folder must exist before the background process sends its output there.
    std::filesystem::create_directories(outputFolder);
    return std::make_unique<BackgroundProcess>(ZUBK_BINARY, Arguments(InputPath(name)),
                                               m_dir.Path().string(), Environment(), outputFolder);
}

std::string ImportTest::Summary(std::size_t statements, std::string_view name) const {
    // The space before the line end is part of the tool's output and must match.
    return std::to_string(statements) + " Saetze kopiert aus Datei " + InputPath(name) + " \n";
}

std::size_t ImportTest::RowCount() const {
    // at(0) throws if the query returns no row.
    return std::stoul(m_db.Query("SELECT COUNT(*) FROM qxs402zpk").at(0));
}

std::vector<int> ImportTest::Rejected(std::string_view input) const {
    const auto path = RejectPath(input);
    // Also yields no numbers when the path exists but is not a regular file.
    return std::filesystem::is_regular_file(path) ? NumbersInRecords(ReadWhole(path))
                                                  : std::vector<int>{};
}

std::map<std::string, std::string> ImportTest::Environment() const {
    std::map<std::string, std::string> environment = m_environment;
    // std::map::merge keeps keys already present, so an entry in m_environment wins over the
    // server's variable of the same name.
    environment.merge(m_db.ToolEnvironment());
    return environment;
}

void ImportTest::ExpectEveryRecordAccountedFor(std::size_t total, int inFlight,
                                               std::string_view input) const {
    testing::ExpectEveryRecordAccountedFor(NumbersInTable(m_db), Rejected(input),
                                           static_cast<int>(total), inFlight);
}

}  // namespace zubk::testing
