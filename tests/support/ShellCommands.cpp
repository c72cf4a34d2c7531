/*
 * Runs shell command lines through a pipe and captures folder trees as maps from relative path to
 * bytes. WriteOtherProgramsDesktopFiles writes its files first and then has RunCommand start the
 * database tools on them, with paths passed through ShellQuoted. The functions share no state.
 */
#include "tests/support/ShellCommands.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kadro::test {

int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  std::array<char, 4096> buf{};
  // Reads to the end before pclose waits, so a command with much output cannot block on a full
  // pipe.
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0;) text.append(buf.data(), n);
  const int status = ::pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::map<std::string, std::string> FolderContents(const std::string& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> contents;
  std::error_code ec;
  // A folder that cannot be opened sets ec, which gives an empty map.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string relative = fs::relative(it->path(), dir).string();
    if (it->is_directory()) {
      contents[relative + "/"] = "";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      contents[relative] = text.str();
    }
  }
  return contents;
}

void WriteOtherProgramsDesktopFiles(const std::string& dataDir) {
  namespace fs = std::filesystem;
  const auto write = [&](const std::string& relative, const std::string& text) {
    const fs::path path = fs::path(dataDir) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  };
  write("applications/viewer.desktop",
        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=cat %f\nMimeType=image/x-viewer;\n");
  write("mime/packages/viewer.xml",
        "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"image/x-viewer\"><comment>viewer picture</comment>"
        "<glob pattern=\"*.vwr\"/></mime-type>\n</mime-info>\n");
  write("icons/hicolor/48x48/apps/viewer.png", "not really a picture");
  // Runs after the files exist, because the tools read them; the exit codes are ignored, so a
  // missing tool does not stop the test.
  RunCommand("update-mime-database " + ShellQuoted(dataDir + "/mime"));
  RunCommand("update-desktop-database " + ShellQuoted(dataDir + "/applications"));
}

}  // namespace kadro::test
