#include "app/StartFlags.h"

#include "platform/core/Folders.h"

bool MachineKeyWritable = false;
bool MachineKeyReadOnly = true;
std::string ProgramPath;
bool RegistrationSwitch = false;
bool AutomationStart = false;
bool NoKadroDriver = false;
bool SilentSwitch = false;
std::string CommandLineLanguage;
std::vector<std::string> ProgramArguments;
bool SingleUse = false;
bool ContextHelpArmed = false;

std::string ProgramFolder() {
  const auto slash = ProgramPath.find_last_of('/');
  return slash == std::string::npos ? kadro::platform::ProgramDir() : ProgramPath.substr(0, slash);
}
