// Pending details of the next error report: up to 10 numbered entries and up to 10 texts.
#pragma once

#include "platform/utility/TKadroContents.h"

#include <array>

class TExtKadroError {
 public:
  static constexpr int Capacity = 10;

  int AddEntry(long id, TKadroContents text);
  int Add(TKadroContents text, TKadroContents source);
  int GetEntry(int index, long& id, TKadroContents& text) const;
  int GetTextPair(int index, TKadroContents& text, TKadroContents& source) const;
  int GetEntryCount() const { return entryCount_; }
  int GetTextPairCount() const { return textCount_; }
  void Reset();
  void Clear();

 private:
  struct Entry {
    long id = 0;
    TKadroContents text;
  };
  struct TextPair {
    TKadroContents text;
    TKadroContents source;
  };
  std::array<Entry, Capacity> entries_{};
  std::array<TextPair, Capacity> texts_{};
  int entryCount_ = 0;
  int textCount_ = 0;
};

// The one instance, built with the other global objects.
TExtKadroError& ExtKadroError();
