// The order in which a label's functions are computed: every used function gets a level one
// above the highest level of its inputs, so that levels 1, 2, 3 ... computed in turn see every
// input ready. Functions on a cycle of variables never get a level and are never computed.
#pragma once

#include <vector>

class TLabelCore;
class TOperator;

// Gives the levels; answers the highest level given, 0 when no function got one. Clears every
// variable's changed flag.
int ComputeEvaluationLevels(TLabelCore* label);

// The used functions that the last ComputeEvaluationLevels left without a level: those on a
// cycle of functions and those fed by one.
std::vector<TOperator*> UnplacedFunctions(TLabelCore* label);
