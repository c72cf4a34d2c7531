#include "app/StartFlags.h"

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
