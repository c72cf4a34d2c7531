// The rule every turn of an object follows, by the view's rotate command or by a client.
#pragma once

#include <cstdint>

class TObject;

// Whether turning the object from one rotation value to another stands its frame on its side
// (an odd number of quarter turns; a free angle counts the quarter it lies in), so that the
// frame's width and height exchange.
bool TurnsSideways(const TObject& object, int32_t from, int32_t to);
