#include "services/JobState.h"

bool JobFileRunning = false;
std::string ForcedPrinter;
bool PrintSessionActive = false;
