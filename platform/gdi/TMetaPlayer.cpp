#include "platform/gdi/TMetaPlayer.h"

// No metafile player is built into this layer yet: every metafile presentation is reported as not
// playable, so parts that carry one are drawn as their placeholder.
bool PlayPresentationMetafile(TDC&, const uint8_t*, size_t, bool, const RECT&) { return false; }
