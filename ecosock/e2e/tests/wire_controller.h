// A stand-in for ecosockd that records every line one agent sends, so that a
// test can check a real process's messages byte for byte.
#ifndef ECOSOCK_E2E_TESTS_WIRE_CONTROLLER_H
#define ECOSOCK_E2E_TESTS_WIRE_CONTROLLER_H

#include <string>

namespace ecosock_e2e {

class WireController {
 public:
  ~WireController();
  bool Listen();
  bool Accept(int timeoutMs);
  // The next CR LF line without CR LF; "" after timeoutMs or at the end.
  std::string ReadLine(int timeoutMs);
  bool Send(const std::string& line);
  // True when the agent's end of the connection comes within timeoutMs;
  // what it still sends is read and dropped.
  bool WaitEnd(int timeoutMs);

 private:
  int listenFd_ = -1;
  int fd_ = -1;
  std::string buffered_;
};

}  // namespace ecosock_e2e

#endif  // ECOSOCK_E2E_TESTS_WIRE_CONTROLLER_H
