// The about box's texts: the product's version line as the box shows it.
#pragma once

#include <optional>
#include <string>

// The ProductVersion as shown: its first ".0 " becomes " ", and a final ".0" goes.
std::string AboutVersion(const std::string& productVersion);
// The distribution number of the "Version" text of "distrib.ini": the decimal number after its
// last ".", or the whole text without one; -1 for an empty text.
long DistributionNumber(const std::string& text);
// The version line: the shown version, and with a build number the build part in parentheses
// ("word build", "word distribution" when that is higher, else "word build.distribution").
std::string AboutVersionLine(const std::string& productVersion, std::optional<long> build,
                             const std::string& distribution, const std::string& buildWord);
