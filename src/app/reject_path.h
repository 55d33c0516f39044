#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zubk {

// Where the reject file of an input file goes. Every "*" in the REJECT_FILE value stands for
// the input file's name (without its folder); a value without "*" gets that name and a dot in
// front of its own file name. So two bookings files in one folder never share a reject file.
// A relative result is taken from the input file's folder. Nothing when the result names the
// input file or the parameter file, which the reject file must never replace.
std::optional<std::string> ResolveRejectPath(std::string_view rejectFile,
                                             std::string_view inputFileName,
                                             std::string_view parameterFilePath);

// Why no reject file can be written at a path: its folder is missing (or a part of the path is
// no folder), or it refuses a new file.
struct RejectFolderProblem {
    bool Missing = false;
    std::string Reason;  // why the folder refuses a new file, as messages show it
};

// Whether a reject file can be written at rejectPath, asked as the run will write it: a file
// of its own is created beside that place and removed at once. That is the one question every
// file system answers truly (access rights, read-only mounts, ACLs). Nothing when it can.
std::optional<RejectFolderProblem> ProbeRejectFolder(const std::string& rejectPath);

}  // namespace zubk
