// Measures the desktop game's cost while it runs: CPU time per wall second and resident memory, on the idle
// menu, an idle match and a stream of step animations, through the real window loop (offscreen by default, so
// the software renderer draws).
//
//   ps_bench_desktop [--scenario menu|match|steps] [--seconds N] [--warmup N] [--assets DIR]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/files/data_folders.h"
#include "backends/sdl/sdl_app.h"
#include "base/option_number.h"
#include "board/directions.h"
#include "match/play_manager.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/routine.h"
#include "screens/game_scenes.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double ResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return 0.0;
}

struct Figures {
  double cpu = 0.0;
  double wall = 0.0;
  std::int64_t frames = 0;
};

// Waits out the warm-up, measures for the given seconds of real time, then quits the game.
class LoadProbe : public ps::Component {
 public:
  double warmup = 2.0;
  double seconds = 10.0;
  Figures* figures = nullptr;

 protected:
  void Start() override { StartRoutine(Measure()); }

 private:
  ps::Routine Measure() {
    co_await ps::WaitSecondsRealtime{static_cast<float>(warmup)};
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const std::int64_t frameStart = engine().time().frameCount;
    co_await ps::WaitSecondsRealtime{static_cast<float>(seconds)};
    figures->cpu = CpuSeconds() - cpuStart;
    figures->wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    figures->frames = engine().time().frameCount - frameStart;
    engine().device().Quit();
  }
};

// Keeps steps coming: whenever the board is idle and the player may act, plays the first direction accepted
// from a rotating start, and starts a new match when one ends.
class StepFeeder : public ps::Component {
 protected:
  void Update() override {
    ps::PlayManager* pm = ps::PlayManager::Instance.of(engine());
    if (pm == nullptr) return;
    if (pm->gameEnded()) {
      if (!restarted_) pm->StartMatch();
      restarted_ = true;
      return;
    }
    restarted_ = false;
    if (!pm->canControl || (pm->drawScript != nullptr && pm->drawScript->DrawingMoves())) return;
    for (int i = 0; i < 8; ++i) {
      const ps::IntPair step = ps::DirectionOffset((next_ + i) % 8);
      if (pm->DirectionalMove(step.x, step.y)) break;
    }
    next_ = (next_ + 3) % 8;
  }

 private:
  int next_ = 0;
  bool restarted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string scenario = "menu";
  double seconds = 10.0;
  double warmup = 2.0;
  std::string assets;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    if (args[i] == "--scenario" && more) {
      scenario = args[++i];
    } else if (args[i] == "--seconds" && more) {
      seconds = ps::OptionDecimal("ps_bench_desktop", args[i], args[i + 1], 0.1, 1e6);
      ++i;
    } else if (args[i] == "--warmup" && more) {
      warmup = ps::OptionDecimal("ps_bench_desktop", args[i], args[i + 1], 0.0, 1e6);
      ++i;
    } else if (args[i] == "--assets" && more) {
      assets = args[++i];
    } else {
      std::cerr << "usage: ps_bench_desktop [--scenario menu|match|steps] [--seconds N] [--warmup N] [--assets DIR]\n";
      return 2;
    }
  }
  if (scenario != "menu" && scenario != "match" && scenario != "steps") {
    std::cerr << "ps_bench_desktop: unknown scenario " << scenario << '\n';
    return 2;
  }
  // No screen needed: the offscreen driver draws with the software renderer, as many remote sessions do.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  ps::SdlAppParams params;
  params.audio.silent = true;
  params.assetFolder = assets;
  // A settings file of its own, so a run starts from the defaults and leaves the player's alone.
  const std::filesystem::path settings = std::filesystem::temp_directory_path() / "ps_bench_desktop_settings.json";
  std::filesystem::remove(settings);
  params.settingsFile = settings.string();
  std::unique_ptr<ps::SdlApp> app = ps::SdlApp::Create(params);
  if (!app) return 1;
  ps::GameLaunch launch;
  if (scenario == "match") launch.mode = ps::GameType::SinglePlayer;
  if (scenario == "steps") launch.mode = ps::GameType::Hotseat;
  ps::Engine& engine = app->engine();
  const std::string first = ps::RegisterGameScenes(engine, launch);
  Figures figures;
  ps::GameObject& probe = engine.CreateObject("LoadProbe");
  engine.DontDestroyOnLoad(probe);
  auto& load = probe.AddComponent<LoadProbe>();
  load.warmup = warmup;
  load.seconds = seconds;
  load.figures = &figures;
  if (scenario == "steps") probe.AddComponent<StepFeeder>();
  engine.LoadScene(first);
  app->Run();
  const double resident = ResidentMb();
  const double peak = PeakResidentMb();
  app.reset();
  std::filesystem::remove(settings);
  if (figures.wall <= 0.0) {
    std::cerr << "ps_bench_desktop: the run ended before the measurement\n";
    return 1;
  }
  std::printf("scenario %-5s  cpu %5.1f%% of a core  frames/s %6.1f  resident %6.1f MB  peak %6.1f MB\n",
              scenario.c_str(), 100.0 * figures.cpu / figures.wall, static_cast<double>(figures.frames) / figures.wall,
              resident, peak);
  return 0;
}
