// The variable value file beside a label file (".dvv"): the last values of prompted variables
// whose default follows the last answer, and the roll-over state of counters that reset by the
// clock, carried from one use of the label to the next. One record per line, fields separated
// by TAB, lines ending in CR LF. Values are written with control characters (TAB and line breaks
// among them) as mnemonics, so that a value never splits its line.
#pragma once

#include <string>

class TVars;

// Rewrites the file from the variables; deletes it when no line is due. A file that cannot be
// opened is skipped. Answers the number of lines written.
int WriteVarValueFile(const TVars& vars, const std::string& path);
// Applies the file's lines to the variables of the same long name; a missing file changes
// nothing. Answers the number of lines that were complete.
int ApplyVarValueFile(TVars& vars, const std::string& path);
