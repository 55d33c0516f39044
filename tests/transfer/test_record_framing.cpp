#include "transfer/record_framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace zubk {
namespace {

const std::string kA(33, 'a');
const std::string kB(33, 'b');

struct Framed {
    std::string bytes;
    std::size_t number;
    std::uint64_t offset;
    bool stepLost = false;
    bool operator==(const Framed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Framed& record) {
    return out << "#" << record.number << "@" << record.offset << (record.stepLost ? " lost" : "")
               << " '" << record.bytes << "'";
}

std::vector<Framed> Frame(std::string_view content) {
    std::vector<Framed> framed;
    for (const InputRecord& record : FrameRecords(content)) {
        framed.push_back(
            {std::string(record.Bytes), record.Number, record.Offset, record.StepLost});
    }
    return framed;
}

// Record i of a terminal's export: its own date, time and running number, the reader 01, the
// code 121 and a badge number of digits (the hardest case: its digits could pass for a date).
std::string Booking(int i) {
    // n with leading zeros to width digits.
    const auto digits = [](int n, std::size_t width) {
        std::string text = std::to_string(n);
        return std::string(width - std::min(width, text.size()), '0') + text;
    };
    return testing::BookingRecordText(
        digits(1 + i % 28, 2) + digits(1 + i / 28 % 12, 2) + "24",
        digits(i % 24, 2) + digits(i * 7 % 60, 2) + digits(i * 13 % 60, 2), digits(i % 1000, 3),
        "01", "121", std::to_string(4711000 + i * 37));
}

// The same with what other terminals write: a code of letters, badges of letters and digits of
// several lengths, the reader as letters now and then.
std::string LetteredBooking(int i) {
    std::string record = Booking(i);
    const std::string badge =
        std::string(1, static_cast<char>('A' + i % 26)) + "K" + std::to_string(i * 7919 % 100000);
    return record.substr(0, 15) + (i % 10 == 0 ? "XY" : record.substr(15, 2)) + "B7" +
           (badge + std::string(13, ' ')).substr(0, 13) + "Q";
}

// The records Booking(first) to Booking(first + count - 1) at the 33-byte step from offset on,
// numbered from number on.
std::vector<Framed> AtTheStep(int first, int count, std::size_t number, std::uint64_t offset) {
    std::vector<Framed> framed;
    for (int i = 0; i < count; ++i) {
        framed.push_back({Booking(first + i), number + static_cast<std::size_t>(i),
                          offset + 33 * static_cast<std::uint64_t>(i)});
    }
    return framed;
}

TEST(FrameRecords, CutsStreamsAndLinesIntoRecordsWithNumberAndOffset) {
    struct Case {
        const char* what;
        std::string content;
        std::vector<Framed> expected;
    };
    const Case cases[] = {
        {"an empty file has no records", "", {}},
        {"a stream", kA + kB, {{kA, 1, 0}, {kB, 2, 33}}},
        {"a short last piece of a stream", kA + "short", {{kA, 1, 0}, {"short", 2, 33}}},
        {"a long stream record cannot be told: it is cut",
         kA + kB + "c",
         {{kA, 1, 0}, {kB, 2, 33}, {"c", 3, 66}}},
        {"LF at the very end of a stream", kA + kB + "\n", {{kA, 1, 0}, {kB, 2, 33}}},
        {"CR LF at the very end of a stream", kA + "\r\n", {{kA, 1, 0}}},
        {"CR LF lines", kA + "\r\n" + kB + "\r\n", {{kA, 1, 0}, {kB, 2, 35}}},
        {"LF lines, the last without its end", kA + "\n" + kB, {{kA, 1, 0}, {kB, 2, 34}}},
        {"empty lines are skipped", "\r\n" + kA + "\n\n" + kB + "\n", {{kA, 1, 2}, {kB, 2, 37}}},
        {"a line of another length stays a record",
         kA + "\nshort\r\n" + kB,
         {{kA, 1, 0}, {"short", 2, 34}, {kB, 3, 41}}},
        {"a CR inside a stream stays in its record",
         kA + "\r" + kB,
         {{kA, 1, 0}, {std::string(1, '\r').append(kB, 0, 32), 2, 33}, {"b", 3, 66}}},
        {"NUL padding at the end", kA + std::string(7, '\0'), {{kA, 1, 0}}},
        {"one Ctrl-Z at the end", kA + "\x1A", {{kA, 1, 0}}},
        {"Ctrl-Z and NUL padding after a line end",
         kA + "\r\n\x1A" + std::string(3, '\0'),
         {{kA, 1, 0}}},
        {"only NUL bytes", std::string(5, '\0'), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Frame(c.content), c.expected) << c.what;
    }
}

// A stream that loses its step: the piece that holds the loss is one record, marked, and the
// records after it are read where they stand, never shifted. Where the record next to the
// piece could be the damaged one as well (a byte missing in a date can leave a date that looks
// right one byte off), the piece takes it in: it is refused, not read with a wrong date.
TEST(FrameRecords, AStreamThatLosesItsStepIsReadWhereItsRecordsStand) {
    std::string before;  // records 0 to 9
    for (int i = 0; i < 10; ++i) {
        before += Booking(i);
    }
    std::string after;  // records 11 to 15
    for (int i = 11; i < 16; ++i) {
        after += Booking(i);
    }
    const std::string broken = Booking(10);
    std::string utf8 = broken;
    utf8.replace(22, 1, "\xC3\xBC");  // an umlaut in the badge, saved as UTF-8
    struct Case {
        const char* what;
        std::string content;
        // The piece [from, to) and the records at the step from `to` on: Booking(first) on.
        std::uint64_t from;
        std::uint64_t to;
        int first;
    };
    const Case cases[] = {
        {"a piece of 21 bytes, and the record after it", before + broken.substr(0, 21) + after, 330,
         384, 12},
        {"a byte missing, and the record after it",
         before + broken.substr(0, 20) + broken.substr(21) + after, 330, 395, 12},
        {"a character saved as UTF-8, exactly", before + utf8 + after, 330, 364, 11},
        {"the last record saved as UTF-8, exactly", before + utf8, 330, 364, 16},
        {"a byte too many, with the records on both sides",
         before + broken.substr(0, 25) + "x" + broken.substr(25) + after, 297, 397, 12},
        {"a piece before the last record, with it", before + broken.substr(0, 21) + Booking(11),
         330, 384, 16},
    };
    for (const Case& c : cases) {
        std::vector<Framed> expected = AtTheStep(0, static_cast<int>(c.from / 33), 1, 0);
        expected.push_back(
            {c.content.substr(c.from, c.to - c.from), expected.size() + 1, c.from, true});
        const std::vector<Framed> rest =
            AtTheStep(c.first, 16 - c.first, expected.size() + 1, c.to);
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(Frame(c.content), expected) << c.what;
    }
    // Each loss of step on its own.
    const std::string twice = before + utf8 + before + utf8 + after;
    const std::vector<Framed> framed = Frame(twice);
    ASSERT_EQ(framed.size(), 27U);
    EXPECT_EQ(framed[10], (Framed{utf8, 11, 330, true}));
    EXPECT_EQ(framed[21], (Framed{utf8, 22, 694, true}));
    EXPECT_EQ(framed[26], (Framed{Booking(15), 27, 860}));
}

// Only a stream that shows another step is read at it: every record of a stream whose records
// begin with a date and time stays where the 33-byte step puts it, and so do records that
// merely lack a date while the records after them keep the step.
TEST(FrameRecords, AStreamThatKeepsItsStepIsCutAtItAsAlways) {
    std::string bookings;
    for (int i = 0; i < 10; ++i) {
        bookings += Booking(i);
    }
    std::string undated = bookings;
    undated.replace(4 * 33, 6, "??????");
    undated.replace(9 * 33, 12, std::string(12, ' '));
    std::string allUndated = bookings;
    for (std::size_t at = 0; at < allUndated.size(); at += 33) {
        allUndated[at] = 'X';
    }
    for (const std::string& content :
         {bookings, undated, allUndated, bookings + Booking(10).substr(0, 20),
          bookings + Booking(10).substr(0, 5)}) {
        const std::vector<Framed> framed = Frame(content);
        ASSERT_EQ(framed.size(), (content.size() + 32) / 33);
        for (std::size_t i = 0; i < framed.size(); ++i) {
            EXPECT_EQ(framed[i].offset, 33 * i);
            EXPECT_EQ(framed[i].bytes, content.substr(33 * i, 33));
            EXPECT_FALSE(framed[i].stepLost);
        }
    }
}

// Whatever breaks one record of a stream of a terminal's records, wherever: bytes missing, a
// record cut short, a byte or a few doubled, bytes that are no digits, characters saved as
// UTF-8. No
// record of 33 bytes comes out that is not one of the records written (none is read shifted),
// and every record written comes out whole or inside a piece that is marked (none is lost).
TEST(FrameRecords, NoRecordOfABrokenStreamIsReadShiftedOrLost) {
    std::mt19937 random(20260613);
    int moved = 0;
    int lost = 0;
    int refusedWhole = 0;
    constexpr int kTrials = 6000;
    for (int trial = 0; trial < kTrials; ++trial) {
        const auto Booking = trial % 2 == 0 ? zubk::Booking : LetteredBooking;
        const int count = 2 + static_cast<int>(random() % 40);
        const int broken = static_cast<int>(random() % static_cast<unsigned>(count));
        const int first = static_cast<int>(random() % 5000);
        std::vector<std::string> written;
        // A record that comes out whole may be one written or the broken one where the bytes
        // that break it stand outside it.
        std::vector<std::string> wholeOk;
        std::string content;
        bool lastWithFewBytesTooMany = false;
        for (int i = 0; i < count; ++i) {
            std::string record = Booking(first + i);
            wholeOk.push_back(record);
            if (i != broken) {
                written.push_back(record);
                content += record;
                continue;
            }
            const std::size_t at = random() % 34;
            const std::size_t length = 1 + random() % 32;
            switch (random() % 4) {
                case 0:  // bytes missing
                    record = record.substr(0, at) +
                             record.substr(std::min<std::size_t>(33, at + length));
                    break;
                case 1:  // a byte or a few doubled
                    record = record.substr(0, std::min<std::size_t>(33, at + 1 + length % 3)) +
                             record.substr(at);
                    break;
                case 2:  // bytes that are no digits
                    record = record.substr(0, at) + std::string(length, 'x') + record.substr(at);
                    break;
                default:  // characters beyond ASCII saved as UTF-8
                    for (std::size_t c = 0; c < 1 + length % 3; ++c) {
                        record.replace(20 + (at + c * 5) % 12, 1, "\xC3\xA4");
                    }
                    break;
            }
            content += record.empty() ? "x" : record;
            // Such a last record cannot be told from one cut short at the end of the file
            // after its first bytes: its first 33 bytes are read as a record, as always.
            lastWithFewBytesTooMany = i == count - 1 && record.size() > 33 &&
                                      record.size() < 33 + 12 && !IsUtf8OfOneRecord(record);
        }
        std::vector<std::string> whole;
        std::string pieces;
        for (const InputRecord& record : FrameRecords(content)) {
            if (record.StepLost || record.Bytes.size() != 33) {
                pieces += std::string(record.Bytes) + "|";
            } else {
                whole.emplace_back(record.Bytes);
            }
        }
        for (const std::string& record : whole) {
            if (lastWithFewBytesTooMany && record == whole.back()) {
                continue;
            }
            if (std::find(wholeOk.begin(), wholeOk.end(), record) == wholeOk.end() &&
                StartsWithDateAndTime(record, 0)) {
                ++moved;
                ADD_FAILURE() << "read shifted: " << record << " in " << content;
            }
        }
        for (const std::string& record : written) {
            if (std::find(whole.begin(), whole.end(), record) != whole.end()) {
                continue;
            }
            ++refusedWhole;
            if (pieces.find(record) == std::string::npos) {
                ++lost;
                ADD_FAILURE() << "lost: " << record << " in " << content;
            }
        }
    }
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(lost, 0);
    std::printf("%d broken streams: %d whole records refused with the piece beside them\n", kTrials,
                refusedWhole);
}

TEST(FrameRecords, ANulByteInsideTheDataMeansADamagedFile) {
    for (const std::string& content :
         {kA + '\0' + kB, std::string("\0", 1) + kA, kA + "\n" + '\0' + "\n" + kB}) {
        EXPECT_THROW(FrameRecords(content), InputFileDamaged) << content.size();
    }
    try {
        FrameRecords(kA + std::string("x\0y", 3));
        FAIL() << "no error";
    } catch (const InputFileDamaged& damage) {
        EXPECT_EQ(damage.Offset(), 34U);
        EXPECT_STREQ(damage.what(), "NUL-Byte an Byte 34, die Datei ist beschaedigt");
    }
}

}  // namespace
}  // namespace zubk
