// What the document manager needs of the layers above it, installed by them at start: whether
// print runs are under way (the print runner; the manager holds its commands back meanwhile).
// None installed: no runs can be.
#pragma once

extern bool (*PrintRunsUnderWay)();
