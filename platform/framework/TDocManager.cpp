#include "platform/framework/TDocManager.h"

#include "platform/core/TextConv.h"

#include <algorithm>
#include <cstdlib>

using kadro::platform::ToLowerAscii;

bool MatchFilePattern(const std::string& pattern, const std::string& name) {
  const std::string p = ToLowerAscii(pattern), n = ToLowerAscii(name);
  // Iterative wildcard match with backtracking to the last '*'.
  size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

TDocTemplate::TDocTemplate(const TRegList& regList) : regList_(regList) {
  filter_ = regList.Get("docfilter");
  description_ = regList.Get("description");
  const std::string flags = regList.Get("docflags");
  if (!flags.empty()) flags_ = static_cast<uint32_t>(std::strtoul(flags.c_str(), nullptr, 0));
}

bool TDocTemplate::IsMyKindOfFile(const std::string& path) const {
  const auto slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t start = 0;
  while (start <= filter_.size()) {
    size_t end = filter_.find(';', start);
    if (end == std::string::npos) end = filter_.size();
    const std::string pattern = filter_.substr(start, end - start);
    if (!pattern.empty() && MatchFilePattern(pattern, name)) return true;
    start = end + 1;
  }
  return false;
}

TDocManager::TDocManager(int mode, TApplication* app, std::vector<TDocTemplate*> templates)
    : mode_(mode), app_(app), templates_(std::move(templates)) {}

TDocManager::~TDocManager() = default;

TDocTemplate* TDocManager::MatchTemplate(const std::string& path) const {
  for (TDocTemplate* t : templates_)
    if (t->IsVisible() && t->IsMyKindOfFile(path)) return t;
  return nullptr;
}

void TDocManager::DeleteDocument(TDocument* doc) {
  auto it = std::find_if(documents_.begin(), documents_.end(), [&](const auto& d) { return d.get() == doc; });
  if (it == documents_.end()) return;
  if ((*it)->IsOpen()) (*it)->Close();
  documents_.erase(it);
}
