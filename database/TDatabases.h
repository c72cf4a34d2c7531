// A view of a label's database-lookup functions for automation clients: made for each client
// request and freed when the client lets go of it. It owns nothing and holds the label's function
// list weakly, so a view that outlives its label simply finds no functions.
#pragma once

#include "functions/TOperator.h"
#include "platform/ole/TAutoServed.h"

#include <memory>
#include <vector>

class TDatabases : public TAutoServed {
 public:
  explicit TDatabases(TOperators* functions) : functions_(functions), link_(functions->ServedLink()) {}

  // The database lookups in list order; none once the label is gone.
  std::vector<TOperator*> Lookups() const {
    std::vector<TOperator*> out;
    if (link_.expired()) return out;
    for (TOperator* f : functions_->All())
      if (f->OperatorKind == OpDatabaseLookup) out.push_back(f);
    return out;
  }

 private:
  TOperators* functions_;
  std::weak_ptr<TAutoServed*> link_;
};
