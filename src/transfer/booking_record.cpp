#include "transfer/booking_record.h"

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

}  // namespace zubk
