#pragma once

#include <vector>

#include "transfer/booking_record.h"

namespace zubk::testing {

// Records given one by one, with whatever bytes, numbers and offsets a test needs, for the code
// that takes the records of a file.
class RecordList final : public InputRecords {
public:
    RecordList() = default;
    RecordList(std::initializer_list<InputRecord> records) : m_records(records) {}

    std::size_t size() const override { return m_records.size(); }
    InputRecord operator[](std::size_t index) const override { return m_records.at(index); }

    void push_back(const InputRecord& record) { m_records.push_back(record); }
    void clear() { m_records.clear(); }

private:
    std::vector<InputRecord> m_records;
};

}  // namespace zubk::testing
