// Builds an empty object of a kind, as the label reader and the paste do before loading it.
#pragma once

#include <cstdint>

class TLabelCore;
class TObject;

// The class of the kind table for the code (shapes take their kind from it); null for a code
// without a class. The caller owns the object.
TObject* CreateObjectOfKind(TLabelCore* label, uint32_t kind, uint32_t id);
