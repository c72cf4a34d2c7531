// The print queues of the CUPS scheduler: listed as plain printers beside the declared ones, and
// sent their pages as PDF. The scheduler is the one libcups finds: CUPS_SERVER (a host or the
// path of its socket) when set, else the system's.
#pragma once

#include <string>
#include <vector>

namespace kadro::platform {

struct CupsQueue {
  std::string Name;
  std::string MakeAndModel;  // the queue's driver, as the scheduler names it
  std::string DeviceUri;     // where the scheduler sends the pages
  bool Shared = false;
};

// The scheduler's queues in its order; empty when no scheduler answers.
std::vector<CupsQueue> EnumCupsQueues();
// The scheduler's default queue; "" without one or without a scheduler.
std::string CupsDefaultQueue();
// Sends one PDF document to a queue; answers the job id, or 0 with the reason in *error.
int SubmitCupsPdf(const std::string& queue, const std::string& title, const std::string& pdf, std::string* error);

}  // namespace kadro::platform
