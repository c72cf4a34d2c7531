// Whether a person watches the program's output: progress lines go to standard error only then.
#pragma once

namespace kadro::platform {

bool StandardErrorIsTerminal();

}  // namespace kadro::platform
