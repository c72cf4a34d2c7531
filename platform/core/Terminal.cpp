/*
 * Asks isatty about standard error; a file or pipe gives false.
 */
#include "platform/core/Terminal.h"

#include <unistd.h>

namespace kadro::platform {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace kadro::platform
