// The two text forms of a print request: the settings text handed to the quick-print dialog
// (one comma-separated list of key=value pairs) and the line text (key=value lines, the form of
// the dialog's reply, read back with ReadQuickPrintReply).
#pragma once

#include <string>

struct TPrintOptions;

std::string BuildQuickPrintSettings(const TPrintOptions& options);
std::string PrintOptionsToText(const TPrintOptions& options);
