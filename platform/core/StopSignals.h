// A request to stop, from outside (SIGTERM from a log-out or a service manager, SIGINT from the
// terminal, SIGHUP from a terminal closed), that long work polls between two of its steps. While
// a TStopSignals lives, the signals only set the request: a print ends after the page under way and a job file after its
// line, instead of the signal waiting for the work to finish or cutting a page in half. When the
// last one goes, a request that nobody took is raised again, so the program then does what it
// does for the signal when idle (the session's end, or the end of the program).
#pragma once

namespace kadro::platform {

class TStopSignals {
 public:
  TStopSignals();
  ~TStopSignals();
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;
};

// Whether a stop was asked for since the last TakeStopRequest; the signal (0: none).
bool StopRequested();
int StopSignal();
// Takes the request over: it is not raised again when the last TStopSignals goes. Answers the
// signal taken (0: none).
int TakeStopRequest();
// Asks for a stop as the signal would (for callers without a signal, and tests).
void RequestStop(int signal);

}  // namespace kadro::platform
