// The private X server and GTK back end of the display tests, shared with the framework's own.
#include "tests/platform/gtk/GtkFixture.cpp"
