// The real executable behind a pipe: one reply line per command on standard output, nothing else.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The exit code stays at -1 when the pipe could not be opened, and is also -1 when the program did
// not exit by itself, for instance after a signal.
struct ProcessResult {
  std::string out;
  std::string err;
  int exitCode = -1;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// popen hands back one stream only, so standard output comes through the pipe while the script
// goes in and the errors come out through files.
ProcessResult RunEngine(const std::string& arguments, const std::string& script) {
  // One file per test: ctest runs the tests of this file as parallel processes.
  const std::string input = ::testing::TempDir() + "engine_script_" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  const std::string errors = input + ".err";
  // The temporary stream closes at the end of this statement, so the script is on disk before the
  // command starts.
  std::ofstream(input) << script;
  // Paths are in single quotes so that spaces survive the shell; the arguments are left bare so
  // that the shell splits them into words.
  const std::string command = "'" PS_ENGINE_PATH "' " + arguments + " < '" + input + "' 2>'" + errors + "'";
  ProcessResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  // Waits for the program to finish, so its error file is complete before it is read and removed.
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = ReadFile(errors);
  std::remove(input.c_str());
  std::remove(errors.c_str());
  return result;
}

// The script holds seven commands, one of them unknown, and the unknown one must also cost exactly
// one line.
TEST(EngineProcess, OneLinePerCommandOnStandardOutput) {
  const ProcessResult result = RunEngine("--seed 5", "move 0 3 6\nai medium\nstate\nbogus\nundo\nnew 7 9\nai easy\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 7) << result.out;
  EXPECT_EQ(result.out.rfind("EndTurn EndTurn Accepted\nplayed ", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("\nerror: unknown command 'bogus'"), std::string::npos) << result.out;
}

// Both runs use the same seed, so the computer plays the same turns and the two outputs can be
// compared byte by byte.
TEST(EngineProcess, QuietSilencesTheComputersLogButNotTheReplies) {
  const std::string script = "ai easy\nai medium\n";
  const ProcessResult loud = RunEngine("--seed 5", script);
  const ProcessResult quiet = RunEngine("--seed 5 --quiet", script);
  EXPECT_NE(loud.err, "");
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, loud.out);
  EXPECT_EQ(quiet.exitCode, 0);
}

// The refusal must come before any command is read: the waiting "state" gets no reply.
TEST(EngineProcess, BadOptionExitsWithTwo) {
  const ProcessResult result = RunEngine("--width 1", "state\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
}

}  // namespace
