// The program's own start switches, set while the program starts (AppMain) and read afterwards.
// The start state the services and the model read is in services/StartState.h.
#pragma once

#include "services/Help.h"

#include "services/StartState.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// An option beginning "regserver" or "unregserver" was given.
extern bool RegistrationSwitch;
// Three upper-case letters from "/LANG=" or "-LANG=", else empty.
extern std::string CommandLineLanguage;
// Every process argument, the program path first.
extern std::vector<std::string> ProgramArguments;
// The registry option Special/"SingleUse": one instance per automation client.
extern bool SingleUse;
// ContextHelpArmed (a command opens the help topic of its id instead of running) lives with the
// help, where the document manager's commands read it too.

// Whether an argument after the program's path names a file rather than a switch: a switch begins
// with "-", or with "/" when it is one word ("/p", "/LANG=GER") and no such file is there.
bool NamesAnyFile(const std::vector<std::string>& arguments);
// Whether an argument after the program's path names a file with one of the extensions (".job"),
// in any case.
bool NamesFileOfKind(const std::vector<std::string>& arguments, std::initializer_list<std::string_view> extensions);
