// Running outside programs from a test the way a user types them, and comparing folders before
// and after.
#pragma once

#include <map>
#include <string>

namespace kadro::test {

// Runs a shell command line; answers its exit code (-1 when it did not exit) and what it wrote to
// standard output and standard error.
int RunCommand(const std::string& command, std::string* output = nullptr);
// A word for a shell command line: in single quotes, with the quotes inside escaped.
std::string ShellQuoted(const std::string& word);
// Every file under a folder (by its path relative to the folder, folders ending in "/") with its
// contents, to compare a folder before and after.
std::map<std::string, std::string> FolderContents(const std::string& dir);

// Fills a user's XDG data folder with another program's menu entry, file type and icon, and the
// databases the desktop's tools make of them (when those tools are installed): the folder as
// kadro finds it on a user's machine.
void WriteOtherProgramsDesktopFiles(const std::string& dataDir);

}  // namespace kadro::test
