#include "backends/files/usable_processors.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/parse_int.h"

namespace ps {
namespace {

constexpr std::string_view kCgroupRoot = "/sys/fs/cgroup";

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The first `limit` bytes of a small system file; empty when it cannot be read.
std::string ReadSmallFile(const std::string& path, std::size_t limit = 256) {
  std::ifstream in(path);
  if (!in) return {};
  std::string text(limit, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

std::optional<double> Lower(std::optional<double> a, std::optional<double> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// `folder` and each folder above it up to `root`, deepest first: a quota may be set on any of them.
std::vector<std::string> FoldersUpTo(std::string_view root, std::string_view groupPath) {
  std::vector<std::string> folders;
  std::string path(Trimmed(groupPath));
  while (!path.empty() && path.back() == '/') path.pop_back();
  for (;;) {
    folders.push_back(std::string(root) + path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.empty()) break;
    path.resize(slash);
  }
  return folders;
}

// The lowest quota of this process's control groups, in processors; nullopt when none is set or readable.
std::optional<double> ControlGroupQuota() {
  std::istringstream lines(ReadSmallFile("/proc/self/cgroup", 16384));
  std::optional<double> quota;
  std::string line;
  while (std::getline(lines, line)) {
    // "id:controllers:path"; the unified hierarchy has no controllers.
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = std::string_view(line).substr(second + 1);
    if (controllers.empty()) {
      for (const std::string& folder : FoldersUpTo(kCgroupRoot, path)) {
        quota = Lower(quota, QuotaFromCpuMax(ReadSmallFile(folder + "/cpu.max")));
      }
      continue;
    }
    std::istringstream names(controllers);
    bool cpu = false;
    for (std::string name; std::getline(names, name, ',');) cpu = cpu || name == "cpu";
    if (!cpu) continue;
    // The hierarchy is mounted under its controllers' names, and often also as "cpu".
    std::vector<std::string> mounts{std::string(kCgroupRoot) + "/" + controllers};
    if (controllers != "cpu") mounts.push_back(std::string(kCgroupRoot) + "/cpu");
    for (const std::string& mount : mounts) {
      for (const std::string& folder : FoldersUpTo(mount, path)) {
        quota = Lower(quota, QuotaFromCfs(ReadSmallFile(folder + "/cpu.cfs_quota_us"),
                                          ReadSmallFile(folder + "/cpu.cfs_period_us")));
      }
    }
  }
  return quota;
}

int AllowedProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

}  // namespace

std::optional<double> QuotaFromCpuMax(std::string_view text) {
  // "QUOTA PERIOD", where a quota of "max" reads as no number.
  text = Trimmed(text);
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  return QuotaFromCfs(text.substr(0, space), text.substr(space + 1));
}

std::optional<double> QuotaFromCfs(std::string_view quota, std::string_view period) {
  const std::optional<long long> q = ParseInteger<long long>(Trimmed(quota));
  const std::optional<long long> p = ParseInteger<long long>(Trimmed(period));
  if (!q || !p || *q <= 0 || *p <= 0) return std::nullopt;
  return static_cast<double>(*q) / static_cast<double>(*p);
}

int CombineProcessorLimits(int allowed, std::optional<double> quota) {
  int usable = std::max(allowed, 1);
  if (quota) usable = std::min(usable, static_cast<int>(std::lround(std::max(*quota, 1.0))));
  return std::max(usable, 1);
}

int UsableProcessors() { return CombineProcessorLimits(AllowedProcessors(), ControlGroupQuota()); }

}  // namespace ps
