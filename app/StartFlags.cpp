#include "app/StartFlags.h"

bool RegistrationSwitch = false;
std::string CommandLineLanguage;
std::vector<std::string> ProgramArguments;
bool SingleUse = false;
