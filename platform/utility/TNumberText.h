// Numbers as the user types them into the wizards' edits: blanks around, "." or the user's
// decimal separator, an optional sign.
#pragma once

#include <optional>
#include <string>

// The number of a text, or nothing when the text is not one number.
std::optional<double> ParseNumberText(const std::string& text);
