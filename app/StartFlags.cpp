/*
 * Holds the switches read at program start and tells whether the arguments name files; both tests
 * skip element 0, by convention the program's own name.
 */
#include "app/StartFlags.h"

#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"

bool RegistrationSwitch = false;
std::string CommandLineLanguage;
std::vector<std::string> ProgramArguments;
bool SingleUse = false;

bool NamesAnyFile(const std::vector<std::string>& arguments) {
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (arg.empty() || arg[0] == '-') continue;
    // "/Automation" is taken as a switch unless such a file exists; "/home/a.lbl" has a second
    // slash and counts as a file unchecked.
    if (arg[0] == '/' && arg.find('/', 1) == std::string::npos && !kadro::platform::FileExists(arg)) continue;
    return true;
  }
  return false;
}

bool NamesFileOfKind(const std::vector<std::string>& arguments, std::initializer_list<std::string_view> extensions) {
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    for (const std::string_view ext : extensions)
      if (arg.size() > ext.size() && kadro::platform::EqualsNoCase(arg.substr(arg.size() - ext.size()), ext)) return true;
  }
  return false;
}
