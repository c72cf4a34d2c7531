// The RFID binding of an object, edited from its wizard.
#pragma once

class TObject;
class TWindow;

// Lets the user edit where the object's value is read from the label's RFID tag (start byte,
// length, read selection) in the tag's dialog; true when accepted, the label then changed.
bool EditRfidBinding(TObject& object, TWindow* parent);
