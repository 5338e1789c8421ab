#include "phone_fixture.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ecosock_e2e {

void EcosockPhone::TearDown() {
  ExpectNoReports(controller_.Output());
  ExpectNoReports(app_.Output());
  controller_.Kill();
}

void EcosockPhone::StartTaughtController() {
  ASSERT_TRUE(StartController(&controller_)) << controller_.Output();
  ASSERT_TRUE(servers_.Start({std::string(kServerIp) + ":" + kServerPort + ":120"}));
  ASSERT_TRUE(TeachController(kServerIp, atoi(kServerPort), 30));
  InstallApp(kApp);
}

bool EcosockPhone::StartPhoneApp(App* app, const std::string& name, const Steps& steps,
                                 const std::string& after,
                                 const std::vector<std::string>& settings) {
  std::string preload = ECOSOCK_SO;
  if (!after.empty()) preload += ":" + after;
  return app->StartProgram(ECOSOCK_PHONE_APP_BIN, name, steps, preload, settings);
}

bool EcosockPhone::StartBesideStandIn(WireController* controller, App* app, const Steps& steps,
                                      const std::string& after) {
  if (!controller->Listen()) return false;
  InstallApp(kApp);
  return StartPhoneApp(app, kApp, steps, after) && controller->Accept(kWaitMs);
}

std::string EcosockPhone::OpenedFd(App* app) {
  if (!app->WaitForText("open ")) return "";
  return std::to_string(ValueAfter(app->Output(), "open"));
}

long long EcosockPhone::ValueAfter(const std::string& output, const std::string& name) {
  size_t at = output.find(name + " ");
  return at == std::string::npos ? -1 : atoll(output.c_str() + at + name.size() + 1);
}

bool EcosockPhone::NoSanitizerReport(const std::string& output) {
  for (const char* report : {"AddressSanitizer", "ThreadSanitizer", "runtime error:"}) {
    if (output.find(report) != std::string::npos) return false;
  }
  return true;
}

void EcosockPhone::ExpectNoReports(const std::string& output) {
  EXPECT_TRUE(NoSanitizerReport(output)) << output;
}

pid_t EcosockPhone::DeadPid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

}  // namespace ecosock_e2e
