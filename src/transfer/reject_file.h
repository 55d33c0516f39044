#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_permissions.h"
#include "transfer/booking_record.h"

namespace zubk {

class RejectFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The records of a run that were not imported, in input order, byte for byte and without line
// ends: itself a bookings file that the tool can import once the records are mended. indices
// name records in records, ascending. The file is written under a name of its own beside its
// place and renamed into place, so that a reader never sees half of it; with nothing to
// reject, an older reject file is removed. Throws RejectFileError, after removing an older
// reject file where it can, so that nobody takes that one for this run's. The file is no more
// readable than the bookings file it comes from (its permission bits: inputPermissions).
void WriteRejectFile(const std::string& path, const InputRecords& records,
                     const std::vector<std::size_t>& indices,
                     std::optional<platform::PermissionBits> inputPermissions);

}  // namespace zubk
