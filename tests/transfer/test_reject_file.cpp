/*
 * Checks WriteRejectFile, which writes the records at the given indexes, in input order, to a
 * path, taking optional permission bits. When every chosen record is 33 bytes they are joined with
 * no separator; when any is not, each is followed by CRLF. An empty selection deletes the file, a
 * missing folder throws RejectFileError and leaves no file, and no ".tmp" file is left behind.
 */
#include "transfer/reject_file.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/record_list.h"
#include "support/temp_dir.h"

namespace zubk {
namespace {

using testing::ReadWhole;
using testing::TempDir;

// Both are 33 bytes, the length that lets chosen records be written as a stream without line
// breaks.
const std::string kA(33, 'a');
const std::string kB(33, 'b');

testing::RecordList Records(const std::vector<std::string>& texts) {
    testing::RecordList records;
    for (const std::string& text : texts) {
        // Because size() is read before the push, size() + 1 numbers the records from 1 in input
        // order.
        records.push_back(InputRecord{text, records.size() + 1, 0});
    }
    return records;
}

TEST(WriteRejectFile, HoldsTheRecordsNamedInInputOrderAsAStream) {
    TempDir dir;
    const std::vector<std::string> texts = {kA, kB, kA + "x", kB};
    const std::string path = (dir.Path() / "rej.txt").string();
    // Index 2 is 34 bytes and is not chosen, so only 33-byte records are written and no CRLF
    // appears.
    WriteRejectFile(path, Records(texts), {0, 3}, std::nullopt);
    EXPECT_EQ(ReadWhole(path), kA + kB);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(WriteRejectFile, WritesLinesOnceAMalformedRecordIsAmongThem) {
    TempDir dir;
    const std::vector<std::string> texts = {kA, "short", kB};
    const std::string path = (dir.Path() / "rej.txt").string();
    WriteRejectFile(path, Records(texts), {0, 1, 2}, std::nullopt);
    EXPECT_EQ(ReadWhole(path), kA + "\r\nshort\r\n" + kB + "\r\n");
}

TEST(WriteRejectFile, ReplacesAnOlderFileAndRemovesItWhenNothingIsLeft) {
    TempDir dir;
    const std::string path = dir.Write("rej.txt", "old contents");
    const std::vector<std::string> texts = {kA, kB};
    WriteRejectFile(path, Records(texts), {1}, std::nullopt);
    EXPECT_EQ(ReadWhole(path), kB);
    // An empty selection removes the file instead of leaving an empty one.
    WriteRejectFile(path, Records(texts), {}, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Nothing to remove is no error.
    EXPECT_NO_THROW(WriteRejectFile(path, Records(texts), {}, std::nullopt));
}

TEST(WriteRejectFile, AFolderThatIsNotThereIsAnErrorAndLeavesNothingBehind) {
    TempDir dir;
    const std::string path = (dir.Path() / "missing" / "rej.txt").string();
    const std::vector<std::string> texts = {kA};
    EXPECT_THROW(WriteRejectFile(path, Records(texts), {0}, std::nullopt), RejectFileError);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

#ifndef _WIN32
// Bookings hold badge numbers and times: a reject file never lets more accounts read them than
// the bookings file did, and never more than the umask allows.
TEST(WriteRejectFile, IsNoMoreReadableThanTheBookingsFile) {
    TempDir dir;
    const std::string path = (dir.Path() / "rej.txt").string();
    const std::vector<std::string> texts = {kA};
    // A fixed umask makes the expected modes exact: the written mode is the given bits without
    // execute bits and without what umask 022 clears, so 0755 gives 0644 and no bits give 0644.
    const mode_t umaskBefore = umask(022);
    struct Case {
        std::optional<platform::PermissionBits> input;
        std::filesystem::perms expected;
    };
    const Case cases[] = {
        {0600, std::filesystem::perms(0600)},         {0640, std::filesystem::perms(0640)},
        {0666, std::filesystem::perms(0644)},         {0755, std::filesystem::perms(0644)},
        {std::nullopt, std::filesystem::perms(0644)},
    };
    for (const Case& c : cases) {
        WriteRejectFile(path, Records(texts), {0}, c.input);
        EXPECT_EQ(std::filesystem::status(path).permissions(), c.expected)
            << std::oct << c.input.value_or(0);
    }
    // Putting the old umask back keeps later tests in the process unaffected.
    umask(umaskBefore);
}
#endif

}  // namespace
}  // namespace zubk
