// The utility library's list box: the framework's list box as the program's list controls build
// on it.
#pragma once

#include "platform/framework/TControl.h"

class TSAListBox : public TListBox {
 public:
  using TListBox::TListBox;
};
