/*
 * Holds the start flags with their values before start-up sets them, and answers two questions
 * from them.
 */
#include "services/StartState.h"
#include "services/AutomationOptions.h"
#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "services/TDeskTop.h"

#include "platform/core/Folders.h"

bool MachineKeyWritable = false;
bool MachineKeyReadOnly = true;
std::string ProgramPath;
bool AutomationStart = false;
bool ShowDialogsDuringAutomation = false;
bool NoKadroDriver = false;
bool SilentSwitch = false;
bool RestartRecoveryActive = false;

std::string ProgramFolder() {
  // "/opt/app/prog" gives "/opt/app", without the trailing separator.
  const auto slash = ProgramPath.find_last_of('/');
  return slash == std::string::npos ? kadro::platform::ProgramDir() : ProgramPath.substr(0, slash);
}

bool NobodyWatches() {
  // One flag is enough, and they are read anew at each call.
  return DeskTop.UnattendedStart || DeskTop.AutomationLaunch || SilentSwitch || SilentMode || JobFileRunning;
}
