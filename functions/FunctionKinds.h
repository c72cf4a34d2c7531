// Builds the function of a kind from the common part the label reader made.
#pragma once

#include <memory>

#include "functions/TOperator.h"

// The kind's own class for the kind code; an unknown code stays a plain function with the
// common record.
std::unique_ptr<TOperator> MakeFunctionOfKind(const TOperator& common, int kind);

// The kinds whose classes live above the function engine (the database lookup) are made by the
// maker their folder registers; until it has, such a kind stays a plain function.
using FunctionMaker = std::unique_ptr<TOperator> (*)(const TOperator& common);
void RegisterFunctionKind(int kind, FunctionMaker maker);
