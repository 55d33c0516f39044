/*
 * Helpers that tell apart and check the bookings of a run: NumberedBookings builds an input of
 * fixed-length records, each carrying its own number as its identifier. NumbersInRecords and
 * NumbersInTable read those numbers back from a reject file's bytes or from qxs402zpk.
 * ExpectEveryRecordAccountedFor then checks that the two sets together cover every record once.
 * ParseCountsLine reads the tool's counts line and checks that its figures add up.
 */
#include "support/accounting.h"

#include <cstdio>

#include <gtest/gtest.h>

#include <algorithm>

#include "support/fixtures.h"

namespace zubk::testing {

namespace {

constexpr std::size_t kRecordLength = 33;
constexpr std::size_t kIdentifierColumn = 19;  // 0-based start of columns 20-32

}  // namespace

std::string NumberedRecord(int i) {
    std::string lfd = std::to_string(i % 1000);
    // Pads the running number to three digits: i = 5 gives "005", and i = 1234 wraps to "234"
    // through the modulo.
    lfd.insert(0, 3 - lfd.size(), '0');
    return BookingRecordText("311205", "235959", lfd, "01", "121", "id" + std::to_string(i));
}

std::string NumberedBookings(int count) {
    std::string bookings;
    // Each record is kRecordLength bytes, so the whole file fits in one allocation.
    bookings.reserve(static_cast<std::size_t>(count) * kRecordLength);
    for (int i = 0; i < count; ++i) {
        bookings += NumberedRecord(i);
    }
    return bookings;
}

std::vector<int> NumbersInRecords(std::string_view bytes) {
    std::vector<int> numbers;
    // A trailing fragment shorter than a full record is never read, because the condition needs
    // all 33 bytes.
    for (std::size_t at = 0; at + kRecordLength <= bytes.size(); at += kRecordLength) {
        // Starts two bytes into the identifier column to skip the "id" prefix. std::stoi stops at
        // the first non-digit, so whatever follows the number in the 11 bytes is ignored.
        numbers.push_back(std::stoi(std::string(bytes.substr(at + kIdentifierColumn + 2, 11))));
    }
    return numbers;
}

std::vector<int> NumbersInTable(const TestDatabase& db) {
    std::vector<int> numbers;
    for (const std::string& identifier : db.Query("SELECT ZpkAsw FROM qxs402zpk")) {
        // Drops the "id" prefix that NumberedRecord gives every identifier.
        numbers.push_back(std::stoi(identifier.substr(2)));
    }
    return numbers;
}

void ExpectEveryRecordAccountedFor(const std::vector<int>& committed,
                                   const std::vector<int>& rejected, int total, int inFlight) {
    const std::set<int> committedSet(committed.begin(), committed.end());
    EXPECT_EQ(committedSet.size(), committed.size()) << "a record was imported twice";
    const std::set<int> rejectedSet(rejected.begin(), rejected.end());
    EXPECT_EQ(rejectedSet.size(), rejected.size()) << "a record is twice in the reject file";
    EXPECT_TRUE(std::is_sorted(rejected.begin(), rejected.end()))
        << "the reject file is not in input order";
    std::vector<int> both;
    std::set_intersection(committedSet.begin(), committedSet.end(), rejectedSet.begin(),
                          rejectedSet.end(), std::back_inserter(both));
    // Example: committed {0,1,2}, rejected {2,3,4} and inFlight 1 give both = {2}, which passes;
    // with inFlight 0 it fails.
    EXPECT_LE(static_cast<int>(both.size()), inFlight) << "imported and rejected alike";
    std::set<int> all = committedSet;
    all.insert(rejectedSet.begin(), rejectedSet.end());
    EXPECT_EQ(static_cast<int>(all.size()), total) << "records lost";
    // Together with the size check above, distinct numbers from 0 to total-1 mean the union is
    // exactly 0..total-1.
    EXPECT_TRUE(all.empty() || (*all.begin() == 0 && *all.rbegin() == total - 1));
}

CountsLine ParseCountsLine(const std::string& line) {
    CountsLine c;
    const int parsed = std::sscanf(
        line.c_str(),
        "%lld Buchungen in der Datei: %lld eingefuegt (%lld Zeilen), %lld ohne neue Zeile, %lld "
        "abgewiesen, %lld fehlerhaft, %lld nicht versucht, %lld vielleicht uebernommen",
        &c.records, &c.inserted, &c.rows, &c.nothing, &c.refused, &c.malformed, &c.notAttempted,
        &c.inDoubt);
    // sscanf returns how many fields it converted, so anything short of all 8 means the line did
    // not match the format.
    EXPECT_EQ(parsed, 8) << "no counts line: " << line;
    // The rows figure is left out because it counts table rows, not records.
    EXPECT_EQ(c.inserted + c.nothing + c.refused + c.malformed + c.notAttempted + c.inDoubt,
              c.records)
        << line;
    return c;
}

}  // namespace zubk::testing
