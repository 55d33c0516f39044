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

}  // namespace zubk
