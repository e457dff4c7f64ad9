// The child server helper: the port from the first line, and what it says when no port comes.
#include "net/process/child_server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

namespace ps {
namespace {

// Checks the parser on sample lines, then StartChildServer on real child processes. The parser
// answers nullopt for a line without a usable port, while ChildServer reports 0. Each started
// child is left to the test, which must pass its pid to Reap.
TEST(PortOfListeningLine, ReadsThePortBeforeTheSchemeAndRefusesAnythingElse) {
  // 1 and 65535 are the ends of the accepted range. In ":::8443" the port follows the last colon,
  // after those of the address.
  const struct {
    const char* line;
    std::optional<int> port;
  } cases[] = {
      {"paper-soccer-server listening on 127.0.0.1:40123 (ws)", 40123},
      {"paper-soccer-server listening on :::8443 (wss)", 8443},
      {"paper-soccer-server listening on 0.0.0.0:1 (ws)", 1},
      {"paper-soccer-server listening on 0.0.0.0:65535 (ws)", 65535},
      {"paper-soccer-server listening on 0.0.0.0:65536 (ws)", std::nullopt},
      {"paper-soccer-server listening on 0.0.0.0:0 (ws)", std::nullopt},
      {"paper-soccer-server listening on 0.0.0.0:12ab (ws)", std::nullopt},
      {"paper-soccer-server listening on 0.0.0.0: (ws)", std::nullopt},
      {"paper-soccer-server listening on 127.0.0.1:40123", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PortOfListeningLine(c.line), c.port) << c.line;
}

// The pid must be above 0, as kill takes 0 for the caller's whole process group. A child that has
// already exited keeps its own exit status despite the SIGKILL.
int Reap(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(StartChildServer, ReadsThePortFromTheFirstLineWhileTheChildRuns) {
  // The second line, with port 99, shows that only the first counts. With exec, sleep takes over
  // the shell's pid, so Reap leaves no orphan.
  const ChildServer child = StartChildServer(
      {"/bin/sh",
       {"-c", "echo 'x listening on 127.0.0.1:4321 (ws)'; echo 'x listening on 127.0.0.1:99 (ws)'; exec sleep 60"}});
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(child.port, 4321);
  EXPECT_EQ(waitpid(child.pid, nullptr, WNOHANG), 0);  // still running: the caller stops it
  Reap(child.pid);
}

TEST(StartChildServer, NoPortWhenTheChildEndsSilentOrCannotStart) {
  const ChildServer silent = StartChildServer({"/bin/sh", {"-c", "exit 3"}});
  ASSERT_GT(silent.pid, 0);
  EXPECT_EQ(silent.port, 0);
  Reap(silent.pid);
  // A program that cannot start still yields a pid; the failure shows only as exit status 127.
  const ChildServer missing = StartChildServer({"/nonexistent-server-program", {"--port", "0"}});
  ASSERT_GT(missing.pid, 0);
  EXPECT_EQ(missing.port, 0);
  const int status = Reap(missing.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

TEST(StartChildServer, GivesUpWaitingWhenTheFirstLineDoesNotCome) {
  // The child stays silent with its output open, so only the limit, 50, ends the wait early.
  const ChildServer child = StartChildServer({"/bin/sh", {"-c", "exec sleep 60"}, 50});
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(child.port, 0);
  Reap(child.pid);
}

}  // namespace
}  // namespace ps
