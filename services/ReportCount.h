// How many error reports the program made so far (counted by the central error report): a
// caller that tries again after a failure learns whether the failure already said why, and does
// not say it once more.
#pragma once

long ReportsMade();
