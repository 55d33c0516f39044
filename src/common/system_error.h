#pragma once

#include <string>

namespace zubk {

// Why a call to the system failed, as the system said it: in errno's terms on every platform
// (platform/system_error.h maps Windows' own codes to the errno value of the same cause), so
// that callers decide by one set of names (ENOENT: there is no such file). The words a message
// shows are the caller's: SystemErrorReason (common/console_texts.h).
struct SystemError {
    int Code = 0;            // an errno value; 0 when the system named no cause
    std::string SystemText;  // the system's own text for Code (strerror)
    // A Windows error that no errno value names (Code is EIO then); 0 for any other.
    unsigned long WindowsCode = 0;
};

}  // namespace zubk
