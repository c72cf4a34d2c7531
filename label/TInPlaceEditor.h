// The editor typing into one of the label's texts on its window. The label holds the one that is
// open, so that whatever writes, prints or closes the label can end the editing first; ending it
// keeps what was typed, as a click elsewhere on the view does.
#pragma once

class TInPlaceEditor {
 public:
  virtual ~TInPlaceEditor() = default;
};
