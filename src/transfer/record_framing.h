#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "transfer/booking_record.h"

namespace zubk {

// A NUL byte with something other than NUL bytes after it: the file is damaged, and none of it
// is imported.
class InputFileDamaged : public std::runtime_error {
public:
    explicit InputFileDamaged(std::uint64_t offset);
    std::uint64_t Offset() const { return m_offset; }

private:
    std::uint64_t m_offset;
};

// The records of a bookings file as FrameRecords found them. Each record is made when it is
// asked for, from where it stands: a stream's records lie at fixed steps and need no entry of
// their own, a file of lines keeps where each line begins (4 bytes a record). So a file of
// millions of records takes little more memory than its bytes.
class FramedRecords final : public InputRecords {
public:
    std::size_t size() const override { return m_count; }
    InputRecord operator[](std::size_t index) const override;

private:
    friend FramedRecords FrameRecords(std::string_view content);

    // Records of a stream from a first one on, up to the next run: at the 33-byte step from
    // Step on; where Step lies beyond Offset, the bytes from Offset to Step are one record
    // before them, the piece in which the stream lost its step.
    struct StreamRun {
        std::size_t FirstIndex = 0;
        std::uint64_t Offset = 0;
        std::uint64_t Step = 0;
    };

    InputRecord InStream(std::size_t index) const;
    InputRecord OnLine(std::size_t index) const;
    std::uint64_t LineStart(std::size_t index) const;

    std::string_view m_data;  // the content without its end marks
    std::size_t m_count = 0;
    bool m_lines = false;
    std::vector<StreamRun> m_runs;  // of a stream: one for a stream that keeps its step
    // Of a file of lines: the low 32 bits of where each line begins, and the indices of the
    // first line beyond each further 4 GiB, for files as large as that.
    std::vector<std::uint32_t> m_lineStarts;
    std::vector<std::size_t> m_lineStartWraps;
};

// Cuts the bytes of a bookings file into its records, as views into content:
// - NUL bytes at the very end (padding) and then one Ctrl-Z byte there (an old end-of-file
//   mark) are not part of the data;
// - a file with a line feed anywhere but at its very end is read as lines: each line, without
//   its LF and a CR just before it, is one record; empty lines are skipped;
// - any other file is a stream of 33-byte records with nothing between them; one line end at
//   its very end is ignored, and the last record may come out short.
// A stream can lose its step: a piece of another length inside it (a byte missing or one too
// many, a record cut short, a file saved again as UTF-8, where a character beyond ASCII takes
// two bytes) would shift every record after it. Every record begins with its date and time
// (StartsWithDateAndTime). Where a record at the step has none, and the records after it have
// one at another offset, the ways of reading the bytes around it are weighed (see StepSearch in
// the source); where moving the step explains them better than keeping it, the bytes from the
// last record in step to the first at the new offset are one record, marked StepLost, and the
// records from there on are read at the new step. A record beside the piece that could as well
// be the damaged one is part of the piece; a piece that is one record saved as UTF-8 is that
// record alone. A stream of whole records that all begin with a date and time is always cut at
// the 33-byte step, and so is a record without one while the records after it keep the step.
// Records of another length are returned too: the caller reports them. An empty file has no
// records. Throws InputFileDamaged for a NUL byte inside the data.
FramedRecords FrameRecords(std::string_view content);

// Whether the 12 bytes at offset in data are a booking's date and time, as above; false where
// fewer are left.
bool StartsWithDateAndTime(std::string_view data, std::size_t offset);

}  // namespace zubk
