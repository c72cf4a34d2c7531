// A private CUPS scheduler for the tests: its own configuration, spool and socket in a temporary
// folder, one queue "kadro-file" whose device is a file (FileDevice) and whose pages arrive as PDF,
// started by the fixture and ended with it. CUPS_SERVER points the program at its socket.
#pragma once

#include <string>
#include <sys/types.h>

namespace kadro::test {

class CupsScheduler {
 public:
  // Starts the scheduler; false with the reason in Error() when it cannot be started.
  bool Start();
  void Stop();
  ~CupsScheduler() { Stop(); }

  const std::string& Error() const { return error_; }
  const std::string& Socket() const { return socket_; }
  // The file the queue's device writes each job into.
  const std::string& OutputFile() const { return output_; }
  static constexpr const char* QueueName = "kadro-file";

 private:
  std::string folder_, socket_, output_, error_;
  pid_t pid_ = 0;
};

}  // namespace kadro::test
