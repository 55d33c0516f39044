// Any bytes as the content of a bookings file, cut into records. Rules: the records are views
// into the content at their offsets, in order and without overlap, numbered 1 to n, never empty
// and never holding a line feed or a NUL byte; a damaged file is reported at its first NUL. A
// stream's records hold every byte of it, one after the other (the reject file loses none); a
// piece where the stream lost its step is no whole number of records; and a stream of whole
// records that all begin with a date and time is cut at the 33-byte step, every record where it
// always was.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "breach.h"
#include "transfer/record_framing.h"

namespace {

// The bytes of a stream without its end marks and its one final line end, as the framing
// takes them; empty when the content is a file of lines.
std::string_view StreamBody(std::string_view content, bool& isStream) {
    while (!content.empty() && content.back() == '\0') {
        content.remove_suffix(1);
    }
    if (!content.empty() && content.back() == '\x1A') {
        content.remove_suffix(1);
    }
    if (!content.empty() && content.back() == '\n') {
        content.remove_suffix(1);
        if (!content.empty() && content.back() == '\r') {
            content.remove_suffix(1);
        }
    }
    isStream = content.find('\n') == std::string_view::npos;
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zubk;
    using namespace zubk::fuzz;
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    FramedRecords records;
    try {
        records = FrameRecords(content);
    } catch (const InputFileDamaged& damage) {
        Require(damage.Offset() == content.find('\0'),
                "a damaged file is reported at another byte than its first NUL");
        return 0;
    }
    bool isStream = false;
    const std::string_view body = StreamBody(content, isStream);
    bool keptTheStep = isStream && body.size() % 33 == 0;
    for (std::size_t at = 0; keptTheStep && at < body.size(); at += 33) {
        keptTheStep = StartsWithDateAndTime(body, at);
    }
    std::uint64_t previousEnd = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const InputRecord record = records[i];
        Require(record.Number == i + 1, "the records are not numbered 1 to n");
        Require(record.Offset >= previousEnd && record.Offset <= size &&
                    record.Bytes.size() <= size - record.Offset,
                "a record overlaps the one before it or runs past the end",
                content.substr(0, static_cast<std::size_t>(previousEnd)));
        Require(record.Bytes.data() == content.data() + record.Offset,
                "a record is not a view of the content at its offset", record.Bytes);
        Require(!record.Bytes.empty(), "an empty record");
        Require(record.Bytes.find_first_of(std::string_view("\n\0", 2)) == std::string_view::npos,
                "a record holds a line feed or a NUL byte", record.Bytes);
        Require(record.LastInFile == (i + 1 == records.size()),
                "another record than the last is marked last", record.Bytes);
        if (isStream) {
            Require(record.Offset == previousEnd, "bytes of a stream between two records are lost",
                    content.substr(static_cast<std::size_t>(previousEnd)));
            Require(!record.StepLost || record.Bytes.size() % 33 != 0,
                    "a piece that lost the step is a whole number of records", record.Bytes);
        } else {
            Require(!record.StepLost, "a record of a file of lines lost a step", record.Bytes);
        }
        if (keptTheStep) {
            Require(record.Offset == 33 * i && !record.StepLost && record.Bytes.size() == 33,
                    "a record of a stream that kept its step is not where the step puts it",
                    record.Bytes);
        }
        previousEnd = record.Offset + record.Bytes.size();
    }
    if (isStream) {
        Require(previousEnd == body.size(), "the end of a stream is lost",
                body.substr(static_cast<std::size_t>(previousEnd)));
    }
    return 0;
}
