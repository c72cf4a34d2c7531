// Process-wide start state, set while the program starts and read afterwards.
#pragma once

// Whether this user may write under HKEY_LOCAL_MACHINE, tested once at start-up, and its inverse.
extern bool MachineKeyWritable;
extern bool MachineKeyReadOnly;
