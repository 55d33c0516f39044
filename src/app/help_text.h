#pragma once

#include "common/console.h"

namespace zubk {

// zubkimport --help: what the tool does, its calls, the parameter file's keys, the exit codes
// and where the manual is; fits 80 columns.
void PrintHelp(Console& console);

// The answer to --version: the program's name and version on one line.
void PrintVersion(Console& console);

}  // namespace zubk
