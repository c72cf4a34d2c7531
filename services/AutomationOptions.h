// Options of the program's work for automation clients, set from the settings at start-up.
#pragma once

// Whether the engine's record selection may show itself while the program serves automation
// clients (the machine-wide setting "ShowDialogsDuringAutomation" of "Special", TRUE or FALSE);
// off, a selection there is refused.
extern bool ShowDialogsDuringAutomation;
