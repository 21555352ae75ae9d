// Measures the real game and the bare SDL2 reference side by side on the X display in
// $DISPLAY (with a window manager running), and prints both, their ratio and the targets.
// Exit status: 0 all targets met, 3 a target missed, 1 the measurement itself failed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "desktop.h"
#include "pacing_figures.h"
#include "present_log.h"
#include "report.h"
#include "running_program.h"

namespace {

using namespace std::chrono_literals;

struct Options {
  std::string game;
  std::string reference;
  std::string shim;
  std::string workingDirectory;
  int steadySeconds = 30;
  int minimisedSeconds = 10;
  int launches = 9;
  int rounds = 3;  // the steady and minimised time is split over this many runs of each
  std::string screenshotDirectory = ".";  // where a failed run leaves what its window showed
};

struct Subject {
  const char* name;
  std::string program;
  bool startsOnTitle;    // needs Return to reach the conquest screen
  std::string argument;  // passed to the program, or none
  bool glides;           // measured during glides too (the still reference is not)
};

class Workspace {
 public:
  explicit Workspace(const Options& options) : options_(options) {
    char pattern[] = "/tmp/quillmoor-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      throw std::runtime_error("cannot make a temporary directory");
    }
    directory_ = pattern;
  }
  ~Workspace() { std::system(("rm -rf '" + directory_ + "'").c_str()); }

  LaunchSettings settingsFor(const Subject& subject, const std::string& runName) const {
    const std::string base = directory_ + "/" + subject.name + "-" + runName;
    return {subject.program, subject.argument,   options_.workingDirectory,
            options_.shim,   base + ".presents", base + ".out",
            directory_};
  }

 private:
  const Options& options_;
  std::string directory_;
};

[[noreturn]] void fail(const std::string& why) {
  throw std::runtime_error(why);
}

// Waits for the first present; its time, in nanoseconds on the shim's clock.
std::int64_t firstPresent(RunningProgram& program, const std::string& logPath) {
  const auto giveUpAt = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < giveUpAt) {
    const PresentLog log = readPresentLog(logPath);
    if (!log.presentTimes.empty()) {
      return log.presentTimes.front();
    }
    if (!program.isRunning()) {
      fail("the program ended before presenting a frame: " + logPath);
    }
    std::this_thread::sleep_for(10ms);
  }
  fail("no frame presented within 30 s: " + logPath);
}

// The one-minute load average: what else ran on the machine while it was measured.
std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string oneMinute;
  file >> oneMinute;
  return oneMinute;
}

double median(std::vector<double> values) {
  return percentile(std::move(values), 0.5);
}

// Start-up to first frame, a median over launches that alternate between the programs so
// that neither gets the quieter moments. A first round only warms the file cache.
void measureStartups(const Workspace& workspace, const std::vector<Subject>& subjects, int launches,
                     std::vector<ProgramFigures>& figures) {
  std::vector<std::vector<double>> startups(subjects.size());
  for (int round = 0; round <= launches; ++round) {
    for (std::size_t i = 0; i < subjects.size(); ++i) {
      const LaunchSettings settings =
          workspace.settingsFor(subjects[i], "startup" + std::to_string(round));
      RunningProgram program(settings);
      const std::int64_t first = firstPresent(program, settings.presentLogPath);
      if (round > 0) {
        startups[i].push_back(static_cast<double>(first - program.launchedAt()) / 1e6);
      }
      program.stop();
    }
  }
  for (std::size_t i = 0; i < subjects.size(); ++i) {
    figures[i].startupMilliseconds = median(startups[i]);
  }
}

// The frame the window shows once it has stopped changing: the same on two screenshots in
// a row, and equal to `wanted` when that is given (the game may need a moment to switch).
std::string steadySignature(const std::string& window, const std::string& wanted,
                            std::chrono::seconds timeout) {
  std::string previous;
  const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < giveUpAt) {
    const std::string current = desktop::pixelSignature(window);
    if (!current.empty() && current == previous && (wanted.empty() || current == wanted)) {
      return current;
    }
    previous = current;
    std::this_thread::sleep_for(100ms);
  }
  return {};
}

// Brings the window to the conquest frame: the reference shows it from the start, the game
// after Return on its title. Return stays down until the conquest frame shows, however slow
// the game's frames are. A press that reached no window (the focus was still on its way)
// leaves the title on screen, and only then is Return pressed again; a press that was seen
// moves on to the conquest screen, where another would end the round.
std::string showConquest(const std::string& window, const Subject& subject,
                         const std::string& conquestSignature) {
  const std::string first = steadySignature(window, "", 10s);
  if (!subject.startsOnTitle || first.empty()) {
    return first;
  }
  for (int press = 0; press < 3; ++press) {
    desktop::focus(window);
    if (!desktop::keyDown("Return")) {
      fail("xdotool could not press Return");
    }
    const std::string shown = steadySignature(window, conquestSignature, 5s);
    if (!desktop::keyUp("Return")) {
      fail("xdotool could not let go of Return");
    }
    if (!shown.empty() || steadySignature(window, "", 5s) != first) {
      return shown;
    }
  }
  return {};
}

// A stretch of one run measured from outside: its CPU time, its length, the turns of the
// program's loop (one per frame, drawn or not) and how late its main thread's sleeps woke.
struct Stretch {
  double cpuSeconds = 0.0;
  double seconds = 0.0;
  PresentTimes turns;
  std::size_t presents = 0;
  std::vector<double> lateMicroseconds;
};

// Runs `during` (which lets the stretch's time pass) and takes what the program did meanwhile.
template <typename During>
Stretch measureStretch(const RunningProgram& program, const std::string& logPath, During&& during) {
  Stretch stretch;
  const std::int64_t from = monotonicNanoseconds();
  const double cpuBefore = program.cpuSeconds();
  during();
  stretch.cpuSeconds = program.cpuSeconds() - cpuBefore;
  const std::int64_t to = monotonicNanoseconds();
  stretch.seconds = static_cast<double>(to - from) / 1e9;
  const PresentLog log = readPresentLog(logPath);
  stretch.turns = presentsBetween(log.turnTimes, from, to);
  stretch.presents = presentsBetween(log.presentTimes, from, to).size();
  for (std::size_t i = 0; i < log.wakeTimes.size(); ++i) {
    if (log.wakeTimes[i] >= from && log.wakeTimes[i] <= to) {
      stretch.lateMicroseconds.push_back(static_cast<double>(log.wakeLateness[i]) / 1e3);
    }
  }
  return stretch;
}

// What one run of a program gave: its steady stretch and its minimised stretch.
struct RunSample {
  std::string renderer;
  Stretch title;  // the still title screen, for a program that starts on it
  Stretch steady;
  Stretch glide;
  double minimisedCpuSeconds = 0.0;
  double minimisedSeconds = 0.0;
  std::size_t framesWhileMinimised = 0;
  long peakResidentKiB = 0;
};

// Taps Right and Left in turns, each held three frames' time, until `stretch` is over: the
// game's protagonist glides from cell to cell and back, the next glide queued before the last
// ends. The reference gets the same keys, and ignores them.
void glideFor(std::chrono::seconds stretch) {
  const auto until = std::chrono::steady_clock::now() + stretch;
  bool right = true;
  // The sleeps pace the player's taps (three frames down, three up), the load measured; no
  // step of the game is waited for.
  while (std::chrono::steady_clock::now() < until) {
    const char* key = right ? "Right" : "Left";
    right = !right;
    if (!desktop::keyDown(key)) {
      fail("xdotool could not press an arrow key");
    }
    std::this_thread::sleep_for(50ms);
    if (!desktop::keyUp(key)) {
      fail("xdotool could not let go of an arrow key");
    }
    std::this_thread::sleep_for(50ms);
  }
}

// One run: brought to the conquest frame, measured steady, then measured minimised.
// `conquestSignature` is the reference's frame, taken when it first runs and checked for
// every later run.
RunSample measureRun(const Options& options, const Workspace& workspace, const Subject& subject,
                     int round, std::chrono::seconds steady, std::chrono::seconds minimised,
                     std::string& conquestSignature) {
  const LaunchSettings settings = workspace.settingsFor(subject, "run" + std::to_string(round));
  RunningProgram program(settings);
  firstPresent(program, settings.presentLogPath);
  const std::optional<std::string> window = desktop::windowOf(program.pid(), 20s);
  if (!window || !desktop::activate(*window)) {
    fail(std::string("no window to activate for the ") + subject.name);
  }
  // What the window showed, kept when the run fails and for the reference's frame.
  const auto keepScreenshot = [&](const std::string& what) {
    const std::string path =
        options.screenshotDirectory + "/frame-bench-" + subject.name + "-" + what + ".png";
    return desktop::saveScreenshot(*window, path) ? path : std::string("(no screenshot)");
  };
  RunSample sample;
  if (subject.startsOnTitle) {
    if (steadySignature(*window, "", 10s).empty()) {
      fail(std::string("the ") + subject.name + "'s title never stood still: " +
           keepScreenshot("failure") + " in run " + std::to_string(round + 1));
    }
    // Not a wait for a step (the title already shows steadily): the start's own work is left
    // out of the figures, as for the conquest screen below.
    std::this_thread::sleep_for(1s);
    sample.title = measureStretch(program, settings.presentLogPath,
                                  [steady] { std::this_thread::sleep_for(steady); });
  }
  const std::string signature = showConquest(*window, subject, conquestSignature);
  if (signature.empty()) {
    fail(std::string("the ") + subject.name +
         (conquestSignature.empty() ? "'s window shows no steady frame"
                                    : " does not show the reference's conquest frame") +
         ": " + keepScreenshot("failure") + " in run " + std::to_string(round + 1));
  }
  if (conquestSignature.empty()) {
    keepScreenshot("conquest");
  }
  conquestSignature = signature;

  // Not a wait for a step (the conquest screen already shows steadily): the start's own work
  // (the first frames, the window manager placing the window) is left out of the figures.
  std::this_thread::sleep_for(1s);
  sample.steady = measureStretch(program, settings.presentLogPath,
                                 [steady] { std::this_thread::sleep_for(steady); });
  sample.renderer = readPresentLog(settings.presentLogPath).renderer;
  // Frames are counted by the turns the shim logs, one each time a program finds its event
  // queue empty: a still screen's frames need not be presented.
  if (sample.steady.turns.empty()) {
    fail(std::string("the ") + subject.name + " ran no frame while measured");
  }
  sample.peakResidentKiB = program.peakResidentKiB();
  if (desktop::pixelSignature(*window) != conquestSignature) {
    fail(std::string("the ") + subject.name +
         " left the conquest frame while measured: " + keepScreenshot("failure"));
  }

  if (subject.glides) {
    sample.glide = measureStretch(program, settings.presentLogPath, [steady] { glideFor(steady); });
  }

  if (!desktop::minimise(*window)) {
    fail(std::string("could not minimise the ") + subject.name);
  }
  // Not a wait for the program: the window manager's and the X server's own work of
  // minimising is left out of the figures measured while minimised.
  std::this_thread::sleep_for(1s);
  const std::int64_t minimisedFrom = monotonicNanoseconds();
  const double cpuMinimisedBefore = program.cpuSeconds();
  std::this_thread::sleep_for(minimised);
  sample.minimisedCpuSeconds = program.cpuSeconds() - cpuMinimisedBefore;
  const std::int64_t minimisedTo = monotonicNanoseconds();
  sample.minimisedSeconds = static_cast<double>(minimisedTo - minimisedFrom) / 1e9;
  sample.framesWhileMinimised =
      presentsBetween(readPresentLog(settings.presentLogPath).presentTimes, minimisedFrom,
                      minimisedTo)
          .size();
  program.stop();
  return sample;
}

// The stretches of one kind over all runs of a program, added up.
StretchFigures addUpStretches(const std::vector<RunSample>& runs, Stretch RunSample::*which) {
  StretchFigures figures;
  std::vector<PresentTimes> turns;
  std::vector<double> late;
  double cpuSeconds = 0.0;
  double seconds = 0.0;
  for (const RunSample& run : runs) {
    const Stretch& stretch = run.*which;
    turns.push_back(stretch.turns);
    cpuSeconds += stretch.cpuSeconds;
    seconds += stretch.seconds;
    figures.presents += stretch.presents;
    late.insert(late.end(), stretch.lateMicroseconds.begin(), stretch.lateMicroseconds.end());
  }
  figures.pacing = pacingOf(turns);
  figures.cpuMillisecondsPerFrame =
      cpuSeconds * 1000.0 / static_cast<double>(std::max<std::size_t>(figures.pacing.frames, 1));
  figures.corePercent = seconds > 0.0 ? cpuSeconds * 100.0 / seconds : 0.0;
  figures.wakeUps = late.size();
  figures.lateP50Microseconds = percentile(late, 0.50);
  figures.lateP99Microseconds = percentile(late, 0.99);
  figures.lateMaxMicroseconds = late.empty() ? 0.0 : *std::max_element(late.begin(), late.end());
  return figures;
}

// The runs of one program added up: each kind of stretch over all runs, the highest peak
// memory, CPU over all minimised time.
void addUp(const std::vector<RunSample>& runs, ProgramFigures& figures) {
  double minimisedCpu = 0.0;
  double minimisedSeconds = 0.0;
  long peakKiB = 0;
  for (const RunSample& run : runs) {
    minimisedCpu += run.minimisedCpuSeconds;
    minimisedSeconds += run.minimisedSeconds;
    figures.framesWhileMinimised += run.framesWhileMinimised;
    peakKiB = std::max(peakKiB, run.peakResidentKiB);
    figures.renderer = run.renderer;
  }
  figures.title = addUpStretches(runs, &RunSample::title);
  figures.steady = addUpStretches(runs, &RunSample::steady);
  figures.glide = addUpStretches(runs, &RunSample::glide);
  figures.peakResidentMiB = static_cast<double>(peakKiB) / 1024.0;
  figures.minimisedCorePercent = minimisedCpu * 100.0 / minimisedSeconds;
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--game") {
      options.game = value;
    } else if (name == "--reference") {
      options.reference = value;
    } else if (name == "--shim") {
      options.shim = value;
    } else if (name == "--workdir") {
      options.workingDirectory = value;
    } else if (name == "--seconds") {
      options.steadySeconds = std::stoi(value);
    } else if (name == "--minimised-seconds") {
      options.minimisedSeconds = std::stoi(value);
    } else if (name == "--launches") {
      options.launches = std::stoi(value);
    } else if (name == "--screenshots") {
      options.screenshotDirectory = value;
    } else if (name == "--rounds") {
      options.rounds = std::max(1, std::stoi(value));
    } else {
      fail("unknown option " + name);
    }
  }
  if (options.game.empty() || options.reference.empty() || options.shim.empty() ||
      options.workingDirectory.empty()) {
    fail(
        "usage: quillmoor_frame_bench --game PATH --reference PATH --shim PATH --workdir DIR "
        "[--seconds 30] [--minimised-seconds 10] [--launches 9] [--rounds 3] [--screenshots DIR]");
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = parseOptions(argc, argv);
    const Workspace workspace(options);
    const std::string loadBefore = loadAverage();
    // The reference first: its frame is what the game must show before it is measured.
    // The still reference draws the conquest frame once and then only pumps events and waits
    // for each next frame: what a still picture costs at the least.
    const std::vector<Subject> subjects = {
        {"reference", options.reference, false, "", true},
        {"game", options.game, true, "", true},
        {"still-reference", options.reference, false, "--draw-once", false}};
    std::vector<ProgramFigures> figures(subjects.size());
    measureStartups(workspace, subjects, options.launches, figures);
    // Runs alternate between the programs, so that a busy spell on the machine falls on both.
    const std::chrono::seconds steady((options.steadySeconds + options.rounds - 1) /
                                      options.rounds);
    const std::chrono::seconds minimised((options.minimisedSeconds + options.rounds - 1) /
                                         options.rounds);
    std::vector<std::vector<RunSample>> runs(subjects.size());
    std::string conquestSignature;
    for (int round = 0; round < options.rounds; ++round) {
      for (std::size_t i = 0; i < subjects.size(); ++i) {
        runs[i].push_back(measureRun(options, workspace, subjects[i], round, steady, minimised,
                                     conquestSignature));
      }
    }
    for (std::size_t i = 0; i < subjects.size(); ++i) {
      addUp(runs[i], figures[i]);
    }
    std::cout << "Still title (the game), steady conquest frame and glides "
              << steady.count() * options.rounds << " s each and minimised "
              << minimised.count() * options.rounds << " s per program, in " << options.rounds
              << " alternating runs; start-up median of " << options.launches
              << " launches each. Load average before: " << loadBefore
              << ", after: " << loadAverage() << " (2 cores shared with everything else).\n\n";
    const bool drawingTargetsMet = printReport(figures[1], figures[0], std::cout);
    const bool stillTargetMet = printStillReport(figures[1], figures[2], std::cout);
    const bool glideTargetMet = printGlideReport(figures[1], figures[0], std::cout);
    printWakeUpReport(figures[1], figures[0], figures[2], std::cout);
    return drawingTargetsMet && stillTargetMet && glideTargetMet ? 0 : 3;
  } catch (const std::exception& error) {
    std::cerr << "frame bench: " << error.what() << "\n";
    return 1;
  }
}
