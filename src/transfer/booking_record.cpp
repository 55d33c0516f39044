#include "transfer/booking_record.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/text_encoding.h"

namespace zubk {

BookingRecord SplitBookingRecord(std::string_view record) {
    return BookingRecord{
        .DateText = Columns(record, 1, 6),
        .TimeText = Columns(record, 7, 12),
        .LfdText = Columns(record, 13, 15),
        .LesText = Columns(record, 16, 17),
        .ZzsCode = Columns(record, 18, 19),
        .AswText = Columns(record, 20, 32),
        .ZzsSuffix = Columns(record, 33, 33),
    };
}

std::optional<std::string> WhyMalformed(std::string_view record) {
    if (record.size() != kBookingRecordLength) {
        return std::to_string(record.size()) + " statt " + std::to_string(kBookingRecordLength) +
               " Bytes";
    }
    // One pass without an early exit, which the compiler turns into vector instructions: every
    // record is read to its end anyway, nearly all of them having no line end.
    unsigned char lineEnds = 0;
    for (const char c : record) {
        lineEnds |= static_cast<unsigned char>(c == '\r' || c == '\n');
    }
    if (lineEnds != 0) {
        return "Zeilenende im Satz";
    }
    return std::nullopt;
}

bool IsUtf8OfOneRecord(std::string_view bytes) {
    if (bytes.size() <= kBookingRecordLength) {
        return false;
    }
    // Characters are the bytes that are no continuation bytes (10xxxxxx); counted first, eight
    // bytes at a time, since most pieces are no such record: a continuation byte has its top
    // bit set and the next one clear.
    std::size_t continuations = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        continuations +=
            static_cast<std::size_t>(std::popcount(word & ~(word << 1) & 0x8080808080808080ULL));
    }
    for (; i < bytes.size(); ++i) {
        continuations += (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80 ? 1U : 0U;
    }
    return bytes.size() - continuations == kBookingRecordLength && IsValidUtf8(bytes);
}

std::optional<std::string> WhyMalformed(const InputRecord& record) {
    std::optional<std::string> reason = WhyMalformed(record.Bytes);
    if (reason && record.StepLost) {
        *reason += ", hier verliert die Datei den 33-Byte-Takt";
        if (!record.LastInFile) {
            *reason += "; der naechste Satz beginnt bei Byte " +
                       std::to_string(record.Offset + record.Bytes.size());
        }
        if (IsUtf8OfOneRecord(record.Bytes)) {
            *reason += " (als UTF-8 gespeichert? bitte als ANSI speichern)";
        }
    }
    return reason;
}

}  // namespace zubk
