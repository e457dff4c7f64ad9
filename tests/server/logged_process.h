// A child process of a test whose output (standard output and error) is read line by line, so a test can wait for
// what it says; killed with the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ps::testing {

class LoggedProcess {
 public:
  LoggedProcess(std::string program, std::vector<std::string> args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<char*> argv{program.data()};
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      dup2(out[1], STDOUT_FILENO);
      dup2(out[1], STDERR_FILENO);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    if (pid_ < 0) {
      close(out[0]);
      return;
    }
    reader_ = std::thread([this, fd = out[0]] { Read(fd); });
  }
  ~LoggedProcess() {
    Kill(SIGKILL);
    if (reader_.joinable()) reader_.join();
  }
  LoggedProcess(const LoggedProcess&) = delete;
  LoggedProcess& operator=(const LoggedProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Sends `signal` without waiting (SIGSTOP, SIGCONT).
  void Signal(int signal) {
    if (pid_ > 0 && !ended_) kill(pid_, signal);
  }
  // Sends `signal` and waits for the process to end.
  void Kill(int signal) {
    if (pid_ <= 0 || ended_) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    ended_ = true;
  }
  // The first line from line number `from` on that holds `fragment`, waiting up to `ms` for it; empty when none.
  std::string WaitForLine(const std::string& fragment, int ms = 10000, std::size_t from = 0) {
    std::unique_lock lock(mutex_);
    std::string found;
    changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (std::size_t i = from; i < lines_.size(); ++i) {
        if (lines_[i].find(fragment) != std::string::npos) {
          found = lines_[i];
          return true;
        }
      }
      return closed_;
    });
    return found;
  }
  // How many lines hold `fragment`.
  std::size_t Count(const std::string& fragment) {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& line : lines_) count += line.find(fragment) != std::string::npos ? 1 : 0;
    return count;
  }
  std::size_t Lines() {
    std::lock_guard lock(mutex_);
    return lines_.size();
  }
  std::string Text() {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const auto& line : lines_) all += line + "\n";
    return all;
  }

 private:
  void Read(int fd) {
    std::string partial;
    char chunk[4096];
    while (true) {
      const ssize_t n = read(fd, chunk, sizeof chunk);
      if (n <= 0) break;
      partial.append(chunk, static_cast<std::size_t>(n));
      std::size_t end;
      while ((end = partial.find('\n')) != std::string::npos) {
        {
          std::lock_guard lock(mutex_);
          lines_.push_back(partial.substr(0, end));
        }
        changed_.notify_all();
        partial.erase(0, end + 1);
      }
    }
    close(fd);
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }

  pid_t pid_ = -1;
  bool ended_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool closed_ = false;
};

}  // namespace ps::testing
