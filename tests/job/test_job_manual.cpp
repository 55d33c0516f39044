// The job's manual page, held against the job: every option the job takes and every setting
// it reads is documented there, and the page documents no option the job does not take.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "job/job_options.h"

namespace zubk::job {
namespace {

std::string ManualPage() {
    std::ifstream file(std::string(ZUBK_SOURCE_DIR) + "/docs/zubkimport-job.1");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The lines of the section whose heading is ".SH NAME".
std::vector<std::string> Section(const std::string& page, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind(".SH ", 0) == 0) {
            inside = line == ".SH " + name;
            continue;
        }
        if (inside) {
            lines.push_back(line);
        }
    }
    return lines;
}

// groff's "\-" is a "-".
std::string Plain(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
            continue;
        }
        plain.push_back(text[i]);
    }
    return plain;
}

// The tags of a section's .TP items: the first word of the line after each .TP.
std::set<std::string> Tags(const std::vector<std::string>& lines) {
    std::set<std::string> tags;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != ".TP") {
            continue;
        }
        std::istringstream words(Plain(lines[i + 1]));
        std::string macro;
        std::string tag;
        words >> macro >> tag;
        tags.insert(tag);
    }
    return tags;
}

TEST(JobManualPage, DocumentsEveryOptionOfTheJobAndNoOther) {
    const std::string page = ManualPage();
    ASSERT_FALSE(page.empty()) << "docs/zubkimport-job.1 not read";
    std::set<std::string> options;
    for (const JobOptionInfo& option : JobOptionTable()) {
        options.insert(std::string(option.Name));
    }
    EXPECT_EQ(Tags(Section(page, "OPTIONS")), options);
}

TEST(JobManualPage, DocumentsEverySettingTheJobReads) {
    const std::set<std::string> tags = Tags(Section(ManualPage(), "ENVIRONMENT"));
    for (const JobOptionInfo& option : JobOptionTable()) {
        if (!option.Environment.empty()) {
            EXPECT_EQ(tags.count(std::string(option.Environment)), 1u) << option.Environment;
        }
    }
    // Read by the platform layer and the driver manager for the job.
    EXPECT_EQ(tags.count("JOURNAL_STREAM"), 1u);
    EXPECT_EQ(tags.count("ODBCINI"), 1u);
}

TEST(JobManualPage, DocumentsTheFilesBesideTheBookingsFileAndEveryExitStatus) {
    const std::string page = ManualPage();
    std::set<std::string> files;
    for (const std::string& line : Section(page, "FILES")) {
        if (line.rfind(".IB file ", 0) == 0) {
            files.insert(line.substr(9));
        }
    }
    std::set<std::string> endings;
    for (const std::string_view ending : JobFileEndings()) {
        endings.insert(std::string(ending));
    }
    EXPECT_EQ(files, endings);
    EXPECT_EQ(Tags(Section(page, "EXIT STATUS")),
              (std::set<std::string>{"0", "1", "2", "3", "4", "5"}));
}

// Every option's value in the help is the one the page names, in lower case; the help fits 80
// columns.
TEST(JobManualPage, NamesEachOptionsValueAsTheHelpDoes) {
    const std::string page = Plain(ManualPage());
    for (const JobOptionInfo& option : JobOptionTable()) {
        if (option.Value.empty()) {
            continue;
        }
        std::string value(option.Value);
        for (char& c : value) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        std::string item = ".BI ";
        item.append(option.Name).append(" \" ").append(value).append("\"");
        EXPECT_NE(page.find(item), std::string::npos) << item;
    }
    std::istringstream help(JobUsage());
    for (std::string line; std::getline(help, line);) {
        EXPECT_LE(line.size(), 79u) << line;
    }
}

}  // namespace
}  // namespace zubk::job
