// Called first when a label goes away, while all of it is still there: the print runner ends a
// print session the label is in. Installed by the runner; none: nothing to end.
#pragma once

class TLabel;

extern void (*LabelGoingAwayHook)(TLabel& label);
