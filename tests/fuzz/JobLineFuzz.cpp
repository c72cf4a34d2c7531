// Fuzz target of job files: the bytes of a file are split into lines as a job reads them (either
// encoding, any line ends, cut lines, comments) and each line is parsed into its command, a PORT's
// print target read as the print reads it and written back in the form that reads as the same
// file.
#include "app/JobFileRunner.h"
#include "printrun/JobCommand.h"
#include "printrun/PrintTarget.h"
#include "platform/core/TextConv.h"
#include "tests/fuzz/FuzzTarget.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::u16string> lines;
  SplitJobText(std::string(reinterpret_cast<const char*>(data), size), lines);
  for (const std::u16string& line : lines) {
    // A carriage return always ends a line (alone or before a line feed): none is left inside one.
    if (line.find(u'\r') != std::u16string::npos) __builtin_trap();
    const JobCommand cmd = ParseJobCommand(line);
    // A line with a NUL is no command: no text of a command was cut at one.
    if (cmd.Code != JobCmdSyntaxError && line.substr(0, kJobLineLimit).find(u'\0') != std::u16string::npos) __builtin_trap();
    if (cmd.Code == JobCmdPort && !cmd.Text1.empty()) {
      const TPrintTarget target = ParsePrintTarget(cmd.Text1.c_str());
      if (target.File.empty() || target.File[0] == '"') continue;
      const TPrintTarget again = ParsePrintTarget(FormatPrintTarget(target.File, target.Append).c_str());
      // What was checked must be what is written: the form written back names the same file.
      if (again.File != target.File || again.Append != target.Append) __builtin_trap();
    }
  }
  return 0;
}
