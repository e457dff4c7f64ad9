// Checked preconditions: PS_ASSERT stops the program at a broken contract in debug and sanitizer builds.
#pragma once

// PS_CONTRACTS is 1 where the checks run: without NDEBUG, or when the build turns them on (the sanitizer build).
#ifndef PS_CONTRACTS
#ifdef NDEBUG
#define PS_CONTRACTS 0
#else
#define PS_CONTRACTS 1
#endif
#endif

#include <cstdio>
#include <cstdlib>

namespace ps {

// Prints file, line, the condition and what was expected to standard error, then aborts.
[[noreturn]] inline void ContractFailed(const char* file, int line, const char* condition, const char* expected) {
  std::fprintf(stderr, "%s:%d: contract broken: %s (expected %s)\n", file, line, condition, expected);
  std::fflush(stderr);
  std::abort();
}

}  // namespace ps

#if PS_CONTRACTS
// Stops the program when `cond` is false; `expected` says what the caller had to ensure.
#define PS_ASSERT(cond, expected) \
  ((cond) ? static_cast<void>(0) : ::ps::ContractFailed(__FILE__, __LINE__, #cond, expected))
#else
// Compiled out: the condition is not evaluated (it stays type-checked).
#define PS_ASSERT(cond, expected) static_cast<void>(sizeof(static_cast<bool>(cond) ? 1 : 0))
#endif
