// The display tests of this folder run on the display harness of the framework's own display
// tests: its private X server and GTK back end are compiled into this program too.
#include "tests/platform/gtk/GtkFixture.cpp"  // NOLINT(bugprone-suspicious-include)
