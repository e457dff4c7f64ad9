/*
 * Measures processes, forks clients that talk over pipes, and makes sure that what the tool
 * started is stopped and removed. Each child's pid goes into a file-wide list through
 * Started::Add, and each temporary path through AddPath. That list is shared by the Started
 * methods and the signal handler, since a handler is given no object. End takes a pid off the list
 * before it waits for it, so every process is collected once. Raise the file limit before
 * reserving descriptors, because the reservation goes only as far as the current limit.
 */
#include "apps/room_tools/load_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "net/process/child_server.h"

namespace ps::load {

// The origin is set by the first call, which returns about 0. Processes that each make their own
// first call have different origins, so only differences within one process mean anything.
double NowUs() {
  static const auto origin = Clock::now();
  return std::chrono::duration<double, std::micro>(Clock::now() - origin).count();
}

ProcessUsage Usage(pid_t pid) {
  ProcessUsage usage;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The program's name stands in parentheses and may itself hold blanks or parentheses, so fields
  // are counted from the last ')'. The first one after it is field 3 of the line, which makes
  // f[11] field 14 and f[12] field 15.
  const auto close = content.rfind(')');
  if (close != std::string::npos) {
    std::istringstream fields(content.substr(close + 2));
    std::vector<std::string> f;
    for (std::string x; fields >> x;) f.push_back(x);
    if (f.size() > 13) {
      const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
      // The times are in clock ticks: 250 user and 50 system ticks at 100 a second make 3.0
      // seconds.
      usage.cpuSeconds = (std::stod(f[11]) + std::stod(f[12])) / tick;  // utime, stime
    }
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) usage.rssKb = std::stod(line.substr(6));
  return usage;
}

// Memory pages shared between processes are counted once for each of them.
ProcessUsage Sum(const std::vector<ProcessUsage>& all) {
  ProcessUsage sum;
  for (const auto& u : all) {
    sum.cpuSeconds += u.cpuSeconds;
    sum.rssKb += u.rssKb;
  }
  return sum;
}

// Covers all threads of this process but not its children.
double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void RaiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    // A process may raise its soft limit up to the hard one without privileges. Children forked
    // afterwards inherit it.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

void ReserveDescriptors() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t top = std::min<rlim_t>(limit.rlim_cur, 65536);
  if (top < 2) return;
  // The table never shrinks: one descriptor at the top, closed again, leaves it grown.
  const int last = static_cast<int>(top - 1);
  // Descriptor numbers stay below the limit, so with a limit of 1024 the copy is asked for at
  // 1023.
  if (fcntl(STDERR_FILENO, F_DUPFD, last) == last) close(last);
}

void RunFor(boost::asio::io_context& io, double seconds) {
  // A context that ran out of work stays stopped, and without the restart the next run would
  // return at once. The call can end before `seconds` when no work is left.
  io.restart();
  io.run_for(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
}

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  // The rank is cut down, not rounded: with 5 samples and p = 0.99, 3.96 becomes 3, the second
  // largest. `p` above 1 would reach past the end.
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// A pipe or socket may take only part of the text, so the rest is offered again. On an error it
// gives up without telling the caller.
void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Reads byte by byte so that nothing after the newline is taken from the next reader of `fd`. An
// empty line and the end of the stream look the same to the caller.
std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

ClientProcess ForkClient(const std::function<int(Channel)>& run) {
  int commands[2];
  int reports[2];
  ClientProcess client;
  if (pipe(commands) != 0) return client;
  if (pipe(reports) != 0) {
    close(commands[0]);
    close(commands[1]);
    return client;
  }
  // Text still buffered would be copied into the child and could come out twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t parent = getpid();
  client.pid = fork();
  if (client.pid == 0) {
    // The tool's clean-up on a signal is the tool's alone.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended between fork and prctl, and then the death signal would never
    // come. A changed parent pid shows that.
    if (getppid() != parent) _exit(1);
    close(commands[1]);
    close(reports[0]);
    // _exit runs no destructors, so the child does not carry out the clean-up of the tool's
    // Started object, of which it holds a copy.
    _exit(run({commands[0], reports[1]}));
  }
  // With the client's ends closed here, ReadLine on the reports sees the end of the stream once
  // the client is gone.
  close(commands[0]);
  close(reports[1]);
  if (client.pid < 0) {
    close(commands[1]);
    close(reports[0]);
    return client;
  }
  client.channel = {commands[1], reports[0]};
  return client;
}

namespace {

// What the signal handler stops and removes: plain arrays, as a handler may not allocate.
constexpr int kMaxStarted = 400;  // up to 64 servers, 250 client processes and Redis
constexpr int kMaxPaths = 4;
// Slots are not reused: one whose process was handed to End holds -1, and the count only grows.
// The limit therefore covers every process ever added, including failed starts.
std::atomic<pid_t> startedPids[kMaxStarted];
std::atomic<int> startedCount{0};
char removedPaths[kMaxPaths][512];
std::atomic<int> pathCount{0};

void RemovePaths() {
  // Files were added after their folder: removed before it.
  for (int k = pathCount - 1; k >= 0; --k) {
    // unlink fails on a folder, and rmdir then removes it only if it is empty. Files inside must
    // have been added with AddPath too.
    if (unlink(removedPaths[k]) != 0) rmdir(removedPaths[k]);
  }
  pathCount = 0;
}

void OnSignal(int sig) {
  // The last started first: clients before the servers they use.
  for (int k = startedCount - 1; k >= 0; --k) {
    if (startedPids[k] <= 0) continue;
    kill(startedPids[k], SIGTERM);
    waitpid(startedPids[k], nullptr, 0);
  }
  RemovePaths();
  // The shell's convention for an end by signal: 130 for SIGINT (2), 143 for SIGTERM (15).
  _exit(128 + sig);
}

}  // namespace

Started::Started() {
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
}

// Stops what is still listed, last started first, then removes the paths. Outside a handler
// remove_all may be used, which also takes folders that are not empty. The default signal actions
// come back only at the end, so a signal during the clean-up still reaches OnSignal.
Started::~Started() {
  std::vector<pid_t> left;
  for (int k = startedCount - 1; k >= 0; --k) left.push_back(startedPids[k]);
  Stop(left);
  for (int k = pathCount - 1; k >= 0; --k) {
    std::error_code ignored;
    std::filesystem::remove_all(removedPaths[k], ignored);
  }
  pathCount = 0;
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
}

void Started::Add(pid_t pid) {
  if (pid <= 0 || startedCount >= kMaxStarted) return;
  // The slot is filled before the count grows, so a signal in between never finds an unset slot
  // within the count.
  startedPids[startedCount] = pid;
  ++startedCount;
}

void Started::AddPath(const std::string& path) {
  // A path that does not fit with its closing zero is left out, because a shortened one could name
  // something else.
  if (pathCount >= kMaxPaths || path.size() >= sizeof removedPaths[0]) return;
  std::snprintf(removedPaths[pathCount], sizeof removedPaths[0], "%s", path.c_str());
  ++pathCount;
}

int Started::Stop(const std::vector<pid_t>& pids) { return End(pids, true); }

int Started::Await(pid_t pid) { return End({pid}, false); }

// Shared by Stop and Await. With `stop` it signals all the processes first and then waits for them
// together, so they share one ten-second limit. Without it, it sends nothing and waits as long as
// needed.
int Started::End(const std::vector<pid_t>& pids, bool stop) {
  std::vector<pid_t> mine;
  for (const pid_t pid : pids) {
    if (pid <= 0) continue;  // never kill(-1, ...)
    int k = 0;
    while (k < startedCount && startedPids[k] != pid) ++k;
    // Pids that were not added, were already ended or are repeated in `pids` are skipped.
    if (k == startedCount) continue;
    // Once waited for, the number may be given to a new process, so the handler and the destructor
    // must no longer find it.
    startedPids[k] = -1;
    mine.push_back(pid);
    if (stop) kill(pid, SIGTERM);
  }
  int worst = 0;
  const auto ended = [&worst](int status) {
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The last failure seen is kept, not the largest: codes 3 and then 1 give 1.
    if (code != 0) worst = code;
  };
  // Ten seconds to stop in order, then the rest are killed.
  for (int wait = 0; stop && !mine.empty() && wait < 1000; ++wait) {
    for (auto it = mine.begin(); it != mine.end();) {
      int status = 0;
      if (waitpid(*it, &status, WNOHANG) == 0) {
        ++it;
        continue;
      }
      ended(status);
      it = mine.erase(it);
    }
    if (!mine.empty()) usleep(10000);
  }
  // Await gets here directly, since the loop above runs only when stopping.
  for (const pid_t pid : mine) {
    if (stop) {
      std::fprintf(stderr, "paper-soccer-room-load: process %d did not stop in 10 s and was killed\n", pid);
      kill(pid, SIGKILL);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) == pid)
      ended(status);
    else
      worst = -1;
  }
  return worst;
}

bool StartServers(Started& started, const std::string& program, int count,
                  const std::function<std::vector<std::string>(int k)>& args, std::vector<pid_t>& pids,
                  std::vector<int>& ports) {
  for (int k = 0; k < count; ++k) {
    // Port 0 lets the system pick a free port, and StartChildServer reports the one in use.
    std::vector<std::string> all{"--bind", "127.0.0.1", "--port", "0", "--log-level", "warning"};
    for (std::string& arg : args(k)) all.push_back(std::move(arg));
    const ChildServer server = StartChildServer({program, all});
    // Added before the check, so a server that runs but gave no port is stopped with the others.
    // On failure, the servers started earlier stay in `pids` and `ports`.
    started.Add(server.pid);
    if (server.pid <= 0 || server.port == 0) {
      std::fprintf(stderr, "paper-soccer-room-load: server %d of %d did not start (%s)\n", k + 1, count,
                   program.c_str());
      return false;
    }
    pids.push_back(server.pid);
    ports.push_back(server.port);
  }
  return true;
}

// Tries the folders in PATH's order and returns the first match. Empty entries, which a shell
// reads as the current folder, are skipped.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace ps::load
