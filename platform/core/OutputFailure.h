// Why a print's file could not be written: the drivers note the file and the system's reason
// when a file of a job fails (a full disk, a size limit, a link or a folder in the way), and the
// message of the run it broke off names it instead of only saying that the run broke off.
#pragma once

#include <string>

namespace kadro::platform {

// Notes the failure of path with errno's value (the first one noted since the last take stays).
void NoteOutputFailure(const std::string& path, int error);
// "<path>: <reason>" of the failure noted since the last call; empty when none was.
std::string TakeOutputFailure();

}  // namespace kadro::platform
