#pragma once

#include <string>
#include <string_view>

#include "transfer/statement_builder.h"

namespace zubk {

// The statement for a DB_SYSTEM value as the parameter file gives it; empty text when it names
// no dialect. The tests compare with it what the program sent or printed.
std::string BuildInsertStatement(std::string_view record, std::string_view terminalName,
                                 std::string_view dbSystem, bool skipExisting = false);

}  // namespace zubk
