// The reversible scrambling of label passwords and the key it uses.
#pragma once

#include <string>
#include <string_view>

// The key the label password is scrambled with: the machine-wide setting "PasswordScrambleKey"
// of the section Special, else the program's default key. Changing it makes the passwords of
// labels saved before unreadable.
std::string PasswordScrambleKey();
inline constexpr const char* DefaultPasswordScrambleKey = "Kdr5";

// Reversible scrambling of the label password. out receives as many characters as text has;
// the result is that count. A key of fewer than 2 characters gives 0 and leaves out alone.
int ScrambleText(std::string_view key, std::string_view text, std::string& out);
int UnscrambleText(std::string_view key, std::string_view text, std::string& out);
