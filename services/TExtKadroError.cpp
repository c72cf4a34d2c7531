/*
 * Collects numbered entries and text pairs in two fixed arrays, each filled in order with its own
 * count, until Clear starts over. An item added to a full array is dropped with -1.
 */
#include "services/TExtKadroError.h"

int TExtKadroError::AddEntry(long id, TKadroContents text) {
  if (entryCount_ >= Capacity) return -1;
  entries_[static_cast<size_t>(entryCount_++)] = {id, std::move(text)};
  return 0;
}

int TExtKadroError::Add(TKadroContents text, TKadroContents source) {
  if (textCount_ >= Capacity) return -1;
  texts_[static_cast<size_t>(textCount_++)] = {std::move(text), std::move(source)};
  return 0;
}

// A bad index still writes the outputs: id becomes -1 and text is emptied, so no values of an
// earlier call linger.
int TExtKadroError::GetEntry(int index, long& id, TKadroContents& text) const {
  if (index < 0 || index >= entryCount_ || index >= Capacity) {
    id = -1;
    text.Clear();
    return -1;
  }
  id = entries_[static_cast<size_t>(index)].id;
  text = entries_[static_cast<size_t>(index)].text;
  return 0;
}

int TExtKadroError::GetTextPair(int index, TKadroContents& text, TKadroContents& source) const {
  if (index < 0 || index >= textCount_ || index >= Capacity) {
    text.Clear();
    source.Clear();
    return -1;
  }
  text = texts_[static_cast<size_t>(index)].text;
  source = texts_[static_cast<size_t>(index)].source;
  return 0;
}

void TExtKadroError::Reset() {
  entries_.fill(Entry{});
  texts_.fill(TextPair{});
}

void TExtKadroError::Clear() {
  if (entryCount_ > 0 || textCount_ > 0) {
    Reset();
    entryCount_ = 0;
    textCount_ = 0;
  }
}

// Built on the first call, so constructors of other globals can use it.
TExtKadroError& ExtKadroError() {
  static TExtKadroError instance;
  return instance;
}
