#include "functions/TOperator.h"

TOperator::TOperator(TLabel* owner) : Owner(owner) {}
