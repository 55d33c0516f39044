// The built program against the private MariaDB server with the driver manager's trace on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/import_test.h"
#include "support/process.h"

namespace zubk {
namespace {

using testing::BookingRecordText;
using testing::ParameterFile;
using testing::ProcessResult;
using testing::ReadWhole;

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
class OdbcTrace : public testing::ImportTest {};

TEST_F(OdbcTrace, HoldsNoPartOfThePassword) {
    struct Case {
        std::string user;
        std::string password;
    };
    const Case cases[] = {
        {m_db.User(), m_db.Password()},  // "pw;x}y"
        {"zubk_trace", "Qz7 K;{w}=Jx9"},
    };
    m_db.Execute("CREATE USER IF NOT EXISTS 'zubk_trace'@'localhost' IDENTIFIED BY '" +
                 cases[1].password + "'");
    m_db.Execute("GRANT INSERT ON qxsystem.qxs402zpk TO 'zubk_trace'@'localhost'");
    m_db.Execute("GRANT SELECT ON qxsystem.qxs405zzs TO 'zubk_trace'@'localhost'");
    m_environment["ODBCSYSINI"] = (m_dir.Path() / "odbc").string();
    for (const Case& c : cases) {
        m_db.ResetTables();
        const std::filesystem::path traceFile = m_dir.Path() / (c.user + ".trace");
        m_dir.Write("odbc/odbcinst.ini",
                    "[ODBC]\nTrace=Yes\nTraceFile=" + traceFile.string() + "\n");
        m_dir.Write("in/VEXLO00P.TXT", ParameterFile(c.user, c.password, "zubk_mysql", "MySQL"));

        const ProcessResult result =
            Import(BookingRecordText("311205", "235959", "001", "01", "121", "x"));
        EXPECT_EQ(result.exitCode, 0) << c.user << "\n" << result.output;
        EXPECT_EQ(result.output, Summary(1)) << c.user;
        EXPECT_EQ(m_db.Query("SELECT ZpkAsw, ZpkZus FROM qxs402zpk"),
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
