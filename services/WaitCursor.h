// The wait cursor shown while the program is busy.
#pragma once

// The wait cursor; the calls do not nest. The cursor in use is kept for the window layer.
enum class TCursorShape { Arrow, Wait };
void BeginWaitCursor();
void EndWaitCursor();
TCursorShape CurrentCursor();
