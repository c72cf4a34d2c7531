// The answers to "--help" and "--version": what a person trying the program in a shell types
// first. Both are answered before anything starts (no settings read, no window, no printer test).
#pragma once

#include <string>

// The usage text: how to call the program and what each switch does.
std::string UsageText();
// "kadro 2.0.0.1": the version and build number the About box shows.
std::string VersionText();
// Writes the usage or the version to standard output when the command line asks for one
// ("--help", "-help", "-h", "-?", "/?"; "--version", "-version"); answers whether it did.
bool AnswerHelpSwitch(int argc, char** argv);
