#include "app/kadroAboutDlg.h"

#include <cstdio>
#include <cstdlib>

std::string AboutVersion(const std::string& productVersion) {
  std::string text = productVersion;
  if (const auto at = productVersion.find(".0 "); at != std::string::npos)
    text = productVersion.substr(0, at) + " " + productVersion.substr(at + 3);
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.erase(text.size() - 2);
  return text;
}

long DistributionNumber(const std::string& text) {
  if (text.empty()) return -1;
  const auto dot = text.rfind('.');
  return std::strtol(text.c_str() + (dot == std::string::npos ? 0 : dot + 1), nullptr, 10);
}

std::string AboutVersionLine(const std::string& productVersion, std::optional<long> build,
                             const std::string& distribution, const std::string& buildWord) {
  std::string line = AboutVersion(productVersion);
  if (!build) return line;
  const long b = *build;
  const long n = DistributionNumber(distribution);
  char part[160];
  if (b == n || n == -1)
    std::snprintf(part, sizeof part, " (%s %ld)", buildWord.c_str(), b);
  else if (b < n)
    std::snprintf(part, sizeof part, " (%s %ld)", buildWord.c_str(), n);
  else
    std::snprintf(part, sizeof part, " (%s %ld.%ld)", buildWord.c_str(), b, n);
  return line + part;
}
