// What the document manager needs of the layers above it, installed by them at start: whether
// print runs are under way (the print runner; the manager holds its commands back meanwhile),
// and closing a label's in-place text editor before the label is written (the design window).
// None installed: no runs can be, and no editor is open.
#pragma once

class TLabel;

extern bool (*PrintRunsUnderWay)();
extern void (*CloseInPlaceEditor)(TLabel& label);
