// The README and every document in docs/ link to each other and to the sources' files: every
// relative link must lead somewhere, a file or folder that is there, and a "#part" to a heading
// of that document, as GitHub and the package's readers make anchors of headings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zubk {
namespace {

const std::filesystem::path kSource = ZUBK_SOURCE_DIR;

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a Markdown text outside fenced code blocks, with inline code left out: what
// stands in code is no link and no heading.
std::vector<std::string> ProseLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool inFence = false;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) == 0) {
            inFence = !inFence;
            continue;
        }
        if (inFence) {
            continue;
        }
        std::string prose;
        bool inCode = false;
        for (const char c : line) {
            if (c == '`') {
                inCode = !inCode;
            } else if (!inCode) {
                prose += c;
            }
        }
        lines.push_back(prose);
    }
    return lines;
}

// The anchor GitHub makes of a heading: lower case, every character but letters, digits,
// blanks, hyphens and underscores left out, blanks made hyphens.
std::string Anchor(std::string_view heading) {
    std::string anchor;
    for (const char c : heading) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_') {
            anchor += static_cast<char>(std::tolower(byte));
        } else if (c == ' ') {
            anchor += '-';
        }
    }
    return anchor;
}

// The anchors of a document's headings; a heading that repeats one gets "-1", "-2" after it.
std::set<std::string> Anchors(const std::filesystem::path& document) {
    std::set<std::string> anchors;
    std::map<std::string, int> seen;
    // A heading's inline code counts with its text; only the backticks are left out.
    std::istringstream in(ReadWhole(document));
    std::string line;
    bool inFence = false;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) == 0) {
            inFence = !inFence;
        }
        if (inFence || line.empty() || line[0] != '#') {
            continue;
        }
        const std::size_t text = line.find_first_not_of('#');
        if (text == std::string::npos || line[text] != ' ') {
            continue;
        }
        std::string anchor = Anchor(line.substr(text + 1));
        const int count = seen[anchor]++;
        if (count > 0) {
            anchor += '-';
            anchor += std::to_string(count);
        }
        anchors.insert(anchor);
    }
    return anchors;
}

struct Link {
    std::string target;
    int line;
};

// The targets of the inline links and images of a Markdown text: [text](target "title").
std::vector<Link> LinksIn(const std::string& text) {
    std::vector<Link> links;
    int number = 0;
    for (const std::string& line : ProseLines(text)) {
        ++number;
        for (std::size_t at = line.find("]("); at != std::string::npos;
             at = line.find("](", at + 2)) {
            const std::size_t end = line.find(')', at + 2);
            if (end == std::string::npos) {
                break;
            }
            std::string target = line.substr(at + 2, end - at - 2);
            target = target.substr(0, target.find(' '));
            if (target.size() >= 2 && target.front() == '<' && target.back() == '>') {
                target = target.substr(1, target.size() - 2);
            }
            links.push_back({target, number});
        }
    }
    return links;
}

bool IsExternal(std::string_view target) {
    const std::size_t colon = target.find(':');
    const std::size_t slash = target.find('/');
    return colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash);
}

// Why a link of document does not lead anywhere, or nothing.
std::string DeadLink(const std::filesystem::path& document, const std::string& target) {
    const std::size_t hash = target.find('#');
    const std::string path = target.substr(0, hash);
    const std::string anchor = hash == std::string::npos ? "" : target.substr(hash + 1);
    const std::filesystem::path linked =
        path.empty() ? document : (document.parent_path() / path).lexically_normal();
    if (!std::filesystem::exists(linked)) {
        return "no such file or folder: " + linked.string();
    }
    if (!anchor.empty()) {
        if (linked.extension() != ".md") {
            return "a part of a file that is no Markdown document";
        }
        if (Anchors(linked).count(anchor) == 0) {
            return "no heading of " + linked.filename().string() + " makes the anchor #" + anchor;
        }
    }
    return {};
}

std::vector<std::filesystem::path> Documents() {
    std::vector<std::filesystem::path> documents{kSource / "README.md"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource / "docs")) {
        if (entry.path().extension() == ".md") {
            documents.push_back(entry.path());
        }
    }
    std::sort(documents.begin(), documents.end());
    return documents;
}

TEST(DocumentLinks, EveryRelativeLinkLeadsToAFileAFolderOrAHeading) {
    int checked = 0;
    for (const std::filesystem::path& document : Documents()) {
        for (const Link& link : LinksIn(ReadWhole(document))) {
            if (IsExternal(link.target)) {
                continue;
            }
            ++checked;
            const std::string dead = DeadLink(document, link.target);
            EXPECT_EQ(dead, "") << document.lexically_relative(kSource).string() << ":" << link.line
                                << ": (" << link.target << ")";
        }
    }
    // The README and the compatibility notes hold dozens of links: finding few would mean that
    // the links were not read.
    EXPECT_GT(checked, 40);
}

// The checker itself: anchors as GitHub makes them, and dead links found.
TEST(DocumentLinks, AnchorsAreMadeAsGitHubMakesThem) {
    EXPECT_EQ(Anchor("Exit codes and what to do"), "exit-codes-and-what-to-do");
    EXPECT_EQ(Anchor("New options: --help and --check"), "new-options---help-and---check");
    EXPECT_EQ(Anchor("Debian and Ubuntu: the .deb package"), "debian-and-ubuntu-the-deb-package");
    EXPECT_EQ(Anchor("Several records per round trip (BATCH_SIZE)"),
              "several-records-per-round-trip-batch_size");
    EXPECT_EQ(Anchor("The case of table names (MySQL and MariaDB)"),
              "the-case-of-table-names-mysql-and-mariadb");
    const std::filesystem::path readme = kSource / "README.md";
    EXPECT_NE(DeadLink(readme, "#the-run-report"), "");
    EXPECT_NE(DeadLink(readme, "docs/no-such-document.md"), "");
    EXPECT_NE(DeadLink(readme, "docs/compatibility.md#no-such-heading"), "");
    EXPECT_EQ(DeadLink(readme, "docs/compatibility.md#input-framing"), "");
    EXPECT_EQ(DeadLink(readme, "docs/schema/"), "");
    const std::vector<Link> links =
        LinksIn("see [a](b.md) and ![c](d.png \"title\")\n```\n[x](in-code.md)\n```\n`[y](z)`\n");
    ASSERT_EQ(links.size(), 2U);
    EXPECT_EQ(links[0].target, "b.md");
    EXPECT_EQ(links[1].target, "d.png");
}

}  // namespace
}  // namespace zubk
