// Fuzz target of the print request text a client hands to a document's Print and SessionPrint,
// with the key lines it becomes for the print run.
#include "automation/TPrintRequest.h"
#include "tests/fuzz/FuzzTarget.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const TPrintRequest& r : {TPrintRequest::ParsePrint(text), TPrintRequest::ParseSession(text)}) {
    // The counts a run is given are never below what the run can take.
    if (r.Copies < 1 || r.Sets < 1) __builtin_trap();
    (void)r.JobLines();
  }
  return 0;
}
