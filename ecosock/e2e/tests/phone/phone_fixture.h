// The agent's phone-condition tests: real processes in the test's phone
// root, the scripted application ecosock-phone-app with the agent preloaded
// under a selected name, and ecosockd, a stand-in controller or none.
#ifndef ECOSOCK_E2E_TESTS_PHONE_PHONE_FIXTURE_H
#define ECOSOCK_E2E_TESTS_PHONE_PHONE_FIXTURE_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "e2e_processes.h"
#include "wire_controller.h"

namespace ecosock_e2e {

using Steps = std::vector<std::string>;

inline const char kApp[] = "com.android.email";
// The server of the tests with ecosockd; it never closes on its own here.
inline const char kServerIp[] = "127.0.0.3";
inline const char kServerPort[] = "8081";

class EcosockPhone : public ::testing::Test {
 protected:
  // No sanitizer report in the outputs of the controller and of app_.
  void TearDown() override;

  // ecosockd, which already knows kServerIp:kServerPort's idle timeout (30 s,
  // learnt earlier by some agent), that server, and the application's
  // directory.
  void StartTaughtController();
  // ecosock-phone-app under name with the agent preloaded, then the
  // libraries in after (":"-separated); settings are "NAME=VALUE".
  static bool StartPhoneApp(App* app, const std::string& name, const Steps& steps,
                            const std::string& after = "",
                            const std::vector<std::string>& settings = {});

  // The stand-in controller listens, the application starts as
  // StartPhoneApp starts it, and its agent connects: false when one of
  // these fails.
  static bool StartBesideStandIn(WireController* controller, App* app, const Steps& steps,
                                 const std::string& after = "");
  // The descriptor of the application's "open <fd>" line, as text; "" when
  // none came.
  static std::string OpenedFd(App* app);

  // The number after "<name> " in output; -1 when it is not there.
  static long long ValueAfter(const std::string& output, const std::string& name);
  static bool NoSanitizerReport(const std::string& output);
  static void ExpectNoReports(const std::string& output);
  // A pid that no process has any more.
  static pid_t DeadPid();

  vtx_test::DaemonProcess controller_;
  Servers servers_;
  App app_;
};

}  // namespace ecosock_e2e

#endif  // ECOSOCK_E2E_TESTS_PHONE_PHONE_FIXTURE_H
