#pragma once

#include "common/system_error.h"

namespace zubk::platform {

// The error of the system call that failed just now: errno, or GetLastError on Windows, with
// the system's own text; Windows' codes are mapped to the errno value of the same cause.
SystemError LastSystemError();

SystemError SystemErrorFromErrno(int code);

}  // namespace zubk::platform
