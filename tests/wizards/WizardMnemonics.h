// The keyboard letters ("&x" in a caption) that two controls shown together must not share: a
// wizard page's controls and its frame's Back, Next, Finish and check boxes alike.
#pragma once

#include "platform/utility/TPagedDialog.h"

#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kadro::test {

// The letter a caption marks ("&&" is a plain '&'), lower case; nullopt when it marks none.
inline std::optional<char> MnemonicOf(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
  }
  return std::nullopt;
}

// One line for each letter that more than one of the captions marks: "'t': A, B".
inline std::vector<std::string> MnemonicClashes(const std::vector<std::string>& captions) {
  std::map<char, std::vector<std::string>> byLetter;
  for (const std::string& c : captions)
    if (const auto letter = MnemonicOf(c)) byLetter[*letter].push_back(c);
  std::vector<std::string> clashes;
  for (const auto& [letter, users] : byLetter) {
    if (users.size() < 2) continue;
    std::string line = std::string("'") + letter + "':";
    for (const std::string& u : users) line += " \"" + u + "\"";
    clashes.push_back(std::move(line));
  }
  return clashes;
}

// The clashes of each page of a paged dialog as it stands, with the texts the program put into
// its controls: a page's controls (shown or not: a state of the page shows them) beside the
// frame's, "PAGE 'x': A, B".
inline std::vector<std::string> PageMnemonicClashes(const TPagedDialog& dialog) {
  std::vector<std::string> frame;
  for (const TWindow* c : dialog.GetChildren())
    if (dialog.PageOf(c) < 0) frame.push_back(c->GetCaption());
  std::vector<std::string> clashes;
  for (int page = 0; page < dialog.GetPageCount(); ++page) {
    std::vector<std::string> shown = frame;
    for (const TWindow* c : dialog.PageControls(page)) shown.push_back(c->GetCaption());
    for (const std::string& clash : MnemonicClashes(shown)) clashes.push_back(dialog.GetCategory(page).name + " " + clash);
  }
  return clashes;
}

}  // namespace kadro::test
