#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/system_error.h"

namespace zubk {

// What the layers print through. Each text lives with the layer that prints it
// (settings/settings_texts.h, transfer/transfer_texts.h, app/run_texts.h, app/check_texts.h,
// app/help_text.h, job/job_texts.h); this file holds only what more than one of them shares
// and what the settings and the record loop need without including app/: the banner and the
// usage help that refuse a call, how the tool's own text and a file name are shown, a record's
// name, and the words for why a system call failed.
//
// The wording and the trailing blanks are part of the interface: the jobs that call the tool
// read this output. Our own words are ASCII but for the banner's one umlaut. Text that the tool
// made (statements, the driver's messages, settings) is UTF-8 inside and shown in the console's
// character set; file names are shown as the command line gave them.

void PrintBanner(Console& console);
void PrintUsage(Console& console);

// The banner, the message and the usage help: how the tool refuses a call it cannot run.
void PrintWithBannerAndUsage(Console& console, const std::function<void(Console&)>& message);

// Text of the tool's own making (UTF-8: statements, the driver's messages, settings) as the
// console shows it. ASCII stays as it is.
std::string ShownText(const Console& console, std::string_view utf8);
// A file name as the command line gave it, or made from it: on Linux byte for byte, on Windows
// from UTF-8 in the console's character set.
std::string ShownFileName(const Console& console, std::string_view name);

// "Satz 17 (Byte 528)": the record's number in the file and the offset of its first byte.
std::string RecordName(std::size_t number, std::uint64_t offset);

// The items, separated by ", ".
std::string Listed(std::span<const std::string> items);

// Why a system call failed, for a message: German words for the common causes (no such file,
// no permission, a directory, a full disk, a read-only file system) with the system's own text
// after them in brackets, e.g. "Datei nicht gefunden (No such file or directory)"; the system's
// text alone for any other cause. errnoCode is an errno value.
std::string SystemErrorReason(int errnoCode, std::string_view systemText);
// The same for what the platform layer reports; a Windows error without an errno counterpart
// by its number.
std::string SystemErrorReason(const SystemError& error);
// Why writing a file failed: as SystemErrorReason, or "Schreibfehler" where the system named no
// cause (a short write that set no errno).
std::string WriteErrorReason(const SystemError& error);

}  // namespace zubk
