// The wait cursor shown while the program is busy.
#pragma once

// The system's wait cursor, shown through the window layer (which shows it over the focus window;
// without a display nothing is drawn); the end shows the cursor that was current before. The calls
// do not nest.
enum class TCursorShape { Arrow, Wait };
void BeginWaitCursor();
void EndWaitCursor();
TCursorShape CurrentCursor();
