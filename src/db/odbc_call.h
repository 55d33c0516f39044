#pragma once

#include "db/failure_class.h"

namespace zubk {

// Checks the return code of one ODBC call made on handle (of ODBC type handleType): when it
// failed, throws EDatabaseError with every diagnostic record of the handle, classified for
// step. SQL_SUCCESS_WITH_INFO and SQL_NO_DATA are success. Inside src/db only; the types are
// those of SQLRETURN, SQLSMALLINT and SQLHANDLE, so that this header needs no ODBC header.
void CheckOdbcCall(short result, FailedStep step, short handleType, void* handle,
                   const char* context);

}  // namespace zubk
