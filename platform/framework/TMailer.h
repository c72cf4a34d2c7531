// The class library's mail class: hands files to the desktop's mail program as attachments of a
// new message. The mail program is reached through "xdg-email" on PATH.
#pragma once

#include "platform/core/WinTypes.h"

#include <memory>
#include <string>

class TMailer {
 public:
  // The mailer, or null when no "xdg-email" is on PATH.
  static std::unique_ptr<TMailer> Create();

  // Whether the mail program can still be started.
  bool IsAvailable() const;
  // Opens a new message with the files of `paths` (separated by ';') attached. Mail programs
  // name an attachment after its file, so each file must already carry its attachment's name;
  // `names` is kept for callers that list them. True when the mail program accepted the files.
  bool SendDocuments(HWND owner, const std::string& paths, const std::string& names, int flags) const;

  const std::string& Program() const { return program_; }

 private:
  explicit TMailer(std::string program) : program_(std::move(program)) {}
  std::string program_;
};
