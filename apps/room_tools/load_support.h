// The load tool's plumbing shared by its modes: CPU and memory of processes, client processes on pipes, the
// servers it starts and their clean-up.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace ps::load {

using Clock = std::chrono::steady_clock;

// Microseconds on a steady clock since its first call in this process.
double NowUs();

struct ProcessUsage {
  double cpuSeconds = 0;
  double rssKb = 0;
};

// CPU (user and system) and resident memory of process `pid`, from /proc; zeros when it cannot be read.
ProcessUsage Usage(pid_t pid);
ProcessUsage Sum(const std::vector<ProcessUsage>& all);
// This process's CPU seconds, user and system.
double OwnCpuSeconds();
// Open files up to the hard limit: every connection is one.
void RaiseFileLimit();
// Grows this process's table of open files to the open files limit (up to 65536) at once. Call it before any thread
// starts: a process with threads that outgrows its table waits for every core to pass a quiet point, 10 ms or more.
void ReserveDescriptors();
// Runs `io` for `seconds` (after a stop).
void RunFor(boost::asio::io_context& io, double seconds);
// The `p` quantile (0 to 1) of `v`, reordering it; 0 when empty.
double Percentile(std::vector<double>& v, double p);

// The pipes between the tool and one client process: commands one way, reports the other, a line each.
struct Channel {
  int commands = -1;  // the writing end in the tool, the reading end in the client
  int reports = -1;   // the reading end in the tool, the writing end in the client
};

void WriteAll(int fd, const std::string& text);
// One line from `fd` (without its newline); empty at the end of the stream.
std::string ReadLine(int fd);

struct ClientProcess {
  pid_t pid = -1;  // -1 when it did not start
  Channel channel;
};

// Forks a client process that runs `run` on its ends of the channel and exits with its result; it dies with the
// tool.
ClientProcess ForkClient(const std::function<int(Channel)>& run);

// Processes the tool started, stopped with SIGTERM (and waited for) when the tool ends, also on Ctrl+C or SIGTERM;
// a folder of the tool's is removed then too.
class Started {
 public:
  Started();
  ~Started();
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  void Add(pid_t pid);
  // A file or folder removed at the end; a folder's files are added after it.
  void AddPath(const std::string& path);
  // Stops them all at once (SIGTERM; killed after 10 s) and waits: 0 when every one exited with 0, else a
  // non-zero exit code of one, -1 for one that did not exit by itself.
  int Stop(const std::vector<pid_t>& pids);
  // Waits for `pid` to end by itself: its exit code as above.
  int Await(pid_t pid);

 private:
  int End(const std::vector<pid_t>& pids, bool stop);
};

// Starts `count` room servers on free ports of 127.0.0.1 (warnings and errors only in their log, on the tool's
// standard error), each with `args(k)` added; false (having said why) when one did not start.
bool StartServers(Started& started, const std::string& program, int count,
                  const std::function<std::vector<std::string>(int k)>& args, std::vector<pid_t>& pids,
                  std::vector<int>& ports);

// Where `name` is on PATH; empty when it is not.
std::string FindOnPath(const std::string& name);

}  // namespace ps::load
