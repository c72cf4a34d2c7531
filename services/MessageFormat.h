// Texts of the language module used as formats. A translated text is outside input: it is never
// handed to printf. Each "%s" or "%d" takes the next argument in order ("%d" expects one written
// as a number), "%%" gives a percent sign, and every other placeholder (widths, "%n", "%x", …)
// stays in the text as it stands. Missing arguments give nothing.
#pragma once

#include <string>
#include <vector>

std::string FormatMessageText(const std::string& format, const std::vector<std::string>& args);
