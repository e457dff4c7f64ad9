// How many threads this process can run at once: the processors it may run on, cut to its share of their time.
#pragma once

#include <optional>
#include <string_view>

namespace ps {

// The processors this process may run on, cut to the processor time its control group grants; at least 1.
int UsableProcessors();

// The processors a control group's "cpu.max" text grants ("150000 100000" is 1.5); nullopt when unlimited or
// unreadable.
std::optional<double> QuotaFromCpuMax(std::string_view text);
// The same from the older pair of files, cpu.cfs_quota_us and cpu.cfs_period_us (a quota of -1 is unlimited).
std::optional<double> QuotaFromCfs(std::string_view quota, std::string_view period);
// `allowed` processors cut to `quota` rounded to the nearest whole one; at least 1.
int CombineProcessorLimits(int allowed, std::optional<double> quota);

}  // namespace ps
