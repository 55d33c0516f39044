#pragma once

#include <string>
#include <string_view>

namespace zubk::platform {

// The directory part of a file name: everything up to and including its last directory
// separator, or empty text when it has none (the file then lies in the current directory).
std::string_view DirectoryPart(std::string_view fileName);

// The file name made absolute against the current directory ("VEXLO00P.TXT" in /srv/in gives
// "/srv/in/VEXLO00P.TXT"), so that a message says where a file was looked for; the name as it
// is when the current directory cannot be told.
std::string AbsoluteFileName(std::string_view fileName);

}  // namespace zubk::platform
