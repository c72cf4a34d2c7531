// What a print run does with the functions of its label: start every used function's lifetime,
// compute the functions of each label level by level (each at most once), count the labels
// printed, and end the run.
#pragma once

class TLabelCore;
class TOperator;

// Evaluate, with a failure an outside engine raises (a lookup's statement it cannot run) turned
// into message 1087 whose details carry the engine's text under "Database Module".
int EvaluateFunction(TOperator& f);

// StartLifetime on every used function; answers the first non-zero message, which stops the run.
int StartFunctionRun(TLabelCore* label, int quantity);
// One label: clears the computed flags, then level by level up to `highest` computes a used
// function when an input changed, or (without inputs) when its lifetime is due. Answers the
// first non-zero message of a computation, which stops the run. Clears the variables' changed
// flags afterwards, so that the next label sees only what changed after this one.
int ComputeFunctionsForLabel(TLabelCore* label, int highest, int quantity);
// After a step of `labels` labels: every function counts them.
void AdvanceFunctionLifetimes(TLabelCore* label, int labels);
// EndRun on every used function; answers the first non-zero message.
int EndFunctionRun(TLabelCore* label);
