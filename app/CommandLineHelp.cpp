/*
 * Answers the help and version switches with text on standard output. AnswerHelpSwitch scans the
 * arguments and lets the first match choose between UsageText, a fixed text, and VersionText,
 * which reads the version block. Its result tells the caller whether something was printed.
 */
#include "app/CommandLineHelp.h"

#include <cstdio>

#include "services/ProjectRCVersion.h"

std::string VersionText() {
  // The version the About box shows. The text lives in the version block,
  // so the block must outlive the pointer it hands out.
  ProjectRCVersion block;
  // Starts as an empty text, so the sum below has a valid pointer even if the call leaves it
  // unset.
  const char* version = "";
  block.GetProductVersion(version);
  // The sum copies the characters into a new string before the block is destroyed on return.
  return std::string("kadro ") + version;
}

std::string UsageText() {
  return "Usage: kadro [switch ...] [label.lbl ...]\n"
         "       kadro [-i | -x] file.job\n"
         "       kadro -RegServer | -UnregServer | -TypeLib\n"
         "\n"
         "Opens label files (.lbl, .lbt) in the design window, or runs a job file (.job).\n"
         "Switches are written with - or /:\n"
         "  -log                 write the run log KADRORUN.LOG\n"
         "  -p label.lbl ...     print the label in front through the print dialog;\n"
         "                       without a display, one label of each label named\n"
         "  -i, -x               with a job file: end after the job file\n"
         "  -silent              start without a user (no splash, the window minimised)\n"
         "  -example             build, save and print the example label, then end\n"
         "  -Automation          serve an automation client, without a window\n"
         "  -nokadro             drive the label-printer driver's printers as plain printers\n"
         "  -LANG=XXX            use the language module named by three letters (-LANG=ENG)\n"
         "  -RegServer           register the program and its file types, then end\n"
         "  -UnregServer         remove that registration, then end\n"
         "  -TypeLib             print the automation classes and their members, then end\n"
         "  --help, --version    print this text or the version, then end\n"
         "\n"
         "Printers are declared with kadro-printer-setup; automation clients use kadro-auto.\n"
         "More in the manual: man kadro, man kadro-job.\n";
}

bool AnswerHelpSwitch(int argc, char** argv) {
  // Starts after the program's name and stops at the first match: "a.lbl --version --help" prints
  // only the version.
  for (int i = 1; i < argc; ++i) {
    // A null argument becomes an empty text, which matches no switch.
    const std::string arg = argv[i] != nullptr ? argv[i] : "";
    // Whole arguments are compared, letter case included, so "-Help" is not taken here.
    if (arg == "--help" || arg == "-help" || arg == "-h" || arg == "-?" || arg == "/?") {
      std::fputs(UsageText().c_str(), stdout);
      return true;
    }
    if (arg == "--version" || arg == "-version") {
      std::printf("%s\n", VersionText().c_str());
      return true;
    }
  }
  return false;
}
