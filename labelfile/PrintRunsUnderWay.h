// Whether print runs are under way: the document manager holds its commands back meanwhile.
// Installed by the print runner; none: no runs can be.
#pragma once

extern bool (*PrintRunsUnderWay)();
