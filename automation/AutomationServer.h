// The program's automation server: builds the class records of the exposed classes, registers
// the application and document classes by ProgID and opens the local socket.
#pragma once

#include "platform/ole/TAutoServed.h"

#include <string>

class TApplication;
class TDocManager;

// Builds (and on exit destroys) the class records.
void MakeAutomationClasses();
void DestroyAutomationClasses();

struct TAutomationServerOptions {
  // Started by a client ("-Automation"): the application object is served with mode 2, and the
  // loop is held until the first client came (at most 30 s) and went.
  bool StartedForAutomation = false;
  // One program per automation client: no listening after the first one came.
  bool SingleUse = false;
  // Whether a socket this program cannot serve is also said on standard error (the run log
  // always has it). A run that only works through its command line (a job run, a silent start)
  // needs no automation: that another program serves the clients is nothing to tell it.
  bool SayWhenNotServed = true;
};

// Starts serving `app` (which is also its application object). A user-started program serves
// only when the socket is free; a folder that is not safe gives one run-log line and no server.
bool StartAutomationServer(TApplication& app, TAutoServed& appObject, const TAutomationServerOptions& options);
void StopAutomationServer();
bool AutomationServerListening();
