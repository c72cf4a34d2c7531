#include "app/StartFlags.h"

bool MachineKeyWritable = false;
bool MachineKeyReadOnly = true;
