// Field n (from 1) of a delimited text: a quote character switches quoted mode on and off and is
// not copied; inside a field that already holds characters two quote characters in a row give
// one; a separator or a CR outside quoted mode ends a field; a field beyond the end is empty.
#pragma once

#include <string>
#include <string_view>

std::string ExtractDelimitedField(std::string_view text, int n, char quote, char separator);
