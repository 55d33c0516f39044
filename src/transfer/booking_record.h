#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zubk {

// Records are exactly 33 bytes.
inline constexpr std::size_t kBookingRecordLength = 33;

// The fields of one booking record, as views into it. A field that runs past the end of a
// short record holds the bytes that exist, possibly none.
struct BookingRecord {
    std::string_view DateText;   // columns 1-6: ddmmyy
    std::string_view TimeText;   // columns 7-12: hhmmss
    std::string_view LfdText;    // columns 13-15
    std::string_view LesText;    // columns 16-17
    std::string_view ZzsCode;    // columns 18-19: first two characters of the code
    std::string_view AswText;    // columns 20-32: identifier, trailing blanks not part of it
    std::string_view ZzsSuffix;  // column 33: last character of the code
};

// The bytes of columns first to last (1-based, inclusive), cut at the end of text.
inline std::string_view Columns(std::string_view text, std::size_t first, std::size_t last) {
    if (first > text.size()) {
        return {};
    }
    return text.substr(first - 1, last - first + 1);
}

BookingRecord SplitBookingRecord(std::string_view record);

// One record as it stands in the input file: a view into the file's bytes, its number in the
// file (1-based) and the offset of its first byte, for messages that let the operator find it.
struct InputRecord {
    std::string_view Bytes;
    std::size_t Number = 0;
    std::uint64_t Offset = 0;
    // The piece of a stream in which it lost its 33-byte step: the records after it begin
    // where it ends (see FrameRecords).
    bool StepLost = false;
    bool LastInFile = false;
};

// The records of an input file in input order, each made when it is asked for; index i is the
// record numbered i + 1.
class InputRecords {
public:
    virtual std::size_t size() const = 0;
    virtual InputRecord operator[](std::size_t index) const = 0;

    bool empty() const { return size() == 0; }

    class Iterator {
    public:
        Iterator(const InputRecords& records, std::size_t index)
            : m_records(&records), m_index(index) {}
        InputRecord operator*() const { return (*m_records)[m_index]; }
        Iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }

    private:
        const InputRecords* m_records;
        std::size_t m_index;
    };
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, size()); }

protected:
    InputRecords() = default;
    InputRecords(const InputRecords&) = default;
    InputRecords& operator=(const InputRecords&) = default;
    ~InputRecords() = default;
};

// Why a record cannot be imported as it is ("20 statt 33 Bytes"), or nothing when it is
// 33 bytes without a line end inside.
std::optional<std::string> WhyMalformed(std::string_view record);

// Whether bytes are a record of 33 characters saved as UTF-8, where every character beyond
// ASCII takes two or three bytes.
bool IsUtf8OfOneRecord(std::string_view bytes);

// The same for a record of a file, with where the next record begins when the stream lost its
// step in it, and a hint when its bytes are a line of 33 characters saved as UTF-8.
std::optional<std::string> WhyMalformed(const InputRecord& record);

}  // namespace zubk
