// The built program against the private MariaDB server with the driver manager's trace on.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace zubk {
namespace {

using testing::BookingRecordText;
using testing::ParameterFile;
using testing::ProcessResult;
using testing::ReadWhole;
using testing::RunProcess;
using testing::TempDir;
using testing::TestDatabase;

// Every piece of three characters of text.
std::vector<std::string> PiecesOfThree(std::string_view text) {
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        pieces.emplace_back(text.substr(i, 3));
    }
    return pieces;
}

// The password as it would stand, braced with "}" doubled, in a connection string.
std::string Braced(std::string_view password) {
    std::string braced = "{";
    for (const char c : password) {
        braced += c;
        if (c == '}') {
            braced += '}';
        }
    }
    return braced + "}";
}

// An operator who turns on ODBC tracing (Trace=Yes in the [ODBC] section of odbcinst.ini)
// gets every call written to a file that other users may read. unixODBC reads odbcinst.ini
// from the folder that ODBCSYSINI names, so the test gives it one of its own. The login works
// with a password full of the characters that a connection string would have to quote, and
// the trace holds no part of it.
TEST(OdbcTrace, HoldsNoPartOfThePassword) {
    const TestDatabase db;
    db.ResetTables();
    struct Case {
        std::string user;
        std::string password;
    };
    const Case cases[] = {
        {db.User(), db.Password()},  // "pw;x}y"
        {"zubk_trace", "Qz7 K;{w}=Jx9"},
    };
    db.Execute("CREATE USER IF NOT EXISTS 'zubk_trace'@'localhost' IDENTIFIED BY '" +
               cases[1].password + "'");
    db.Execute("GRANT INSERT ON qxsystem.qxs402zpk TO 'zubk_trace'@'localhost'");
    db.Execute("GRANT SELECT ON qxsystem.qxs405zzs TO 'zubk_trace'@'localhost'");
    for (const Case& c : cases) {
        db.ResetTables();
        TempDir dir;
        const std::filesystem::path traceFile = dir.Path() / "trace.log";
        dir.Write("odbc/odbcinst.ini", "[ODBC]\nTrace=Yes\nTraceFile=" + traceFile.string() + "\n");
        dir.Write("in/VEXLO00P.TXT", ParameterFile(c.user, c.password, "zubk_mysql", "MySQL"));
        const std::string input = dir.Write(
            "in/bookings.txt", BookingRecordText("311205", "235959", "001", "01", "121", "x"));
        std::map<std::string, std::string> environment = db.ToolEnvironment();
        environment["ODBCSYSINI"] = (dir.Path() / "odbc").string();

        const ProcessResult result = RunProcess(ZUBK_BINARY, {"VEXLO62P", "ZutCtrl", input},
                                                dir.Path().string(), environment);
        EXPECT_EQ(result.exitCode, 0) << c.user << "\n" << result.output;
        EXPECT_EQ(result.output, "1 Saetze kopiert aus Datei " + input + " \n") << c.user;
        EXPECT_EQ(db.Query("SELECT ZpkAsw, ZpkZus FROM qxs402zpk"),
                  (std::vector<std::string>{"x\t42"}))
            << c.user;

        ASSERT_TRUE(std::filesystem::exists(traceFile)) << "the trace was not on for " << c.user;
        const std::string trace = ReadWhole(traceFile);
        EXPECT_NE(trace.find("SQLConnect"), std::string::npos) << "the connect is traced";
        EXPECT_NE(trace.find(c.user), std::string::npos) << "the login is traced";
        const std::string braced = Braced(c.password);
        for (const std::string_view form :
             {std::string_view(c.password), std::string_view(braced)}) {
            for (const std::string& piece : PiecesOfThree(form)) {
                EXPECT_EQ(trace.find(piece), std::string::npos)
                    << "'" << piece << "' of the password of " << c.user << " is in the trace";
            }
        }
    }
}

}  // namespace
}  // namespace zubk
