// Where a print goes when a program or a job names it: the file, then option words separated by
// commas ("out.prn,APPEND"); the file may be quoted to hold a comma.
#pragma once

#include <string>

struct TPrintTarget {
  std::string File;
  bool Append = false;  // "APPEND" (any case) among the words: the job is added to the file
};

TPrintTarget ParsePrintTarget(const char* output);
// The text ParsePrintTarget reads back as exactly this file and flag (a file that does not start
// with a quote).
std::string FormatPrintTarget(const std::string& file, bool append);
