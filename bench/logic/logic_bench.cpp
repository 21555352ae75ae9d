// One frame of the game's own logic on the scripted platform: the title, the conquest
// screen standing still and the conquest screen gliding. The scripted platform's share is
// measured alone in the same run, replaying exactly the calls of a conquest frame, so the
// game's own cost is the difference.
#include <benchmark/benchmark.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "03_otherclasses/keycodes.h"
#include "game_facts.h"
#include "platform/platform.h"
#include "scripted_platform.h"
#include "stage.h"

namespace {

// The game's managers may exist once per process, so every benchmark shares one stage and
// brings it to the screen it needs.
class BenchStage {
 public:
  static BenchStage& instance() {
    static BenchStage stage;
    return stage;
  }

  // Steps Return presses until the frame starts with `background`.
  void show(const std::string& background) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      restart(scriptOf({"", ""}));
      stage_.runFrame();
      if (firstImageInFrame(0) == background) {
        return;
      }
      restart(scriptOf({"Return", ""}));
      stage_.runFrame();
      stage_.runFrame();
    }
    throw std::runtime_error("cannot reach the screen drawn on " + background);
  }

  // From here on the keys come from `keysInFrame`, and each frame's recording is dropped
  // once it is presented, so a run of any length holds one frame.
  // `onPresented` sees each frame's calls before they are dropped.
  void play(
      std::function<std::vector<int>(int frame)> keysInFrame,
      std::function<void(int frame)> onPresented = [](int) {}) {
    restart(scriptOf({}, std::move(keysInFrame), std::move(onPresented)));
  }

  void runFrame() { stage_.runFrame(); }

 private:
  BenchStage() : stage_({}) {
    for (const scripted::Call& call : scripted::calls()) {
      if (call.op == scripted::Op::kLoadImage) {
        imagePaths_.push_back(call.text);
      }
    }
  }

  static scripted::Script scriptOf(std::vector<std::string> keysDown,
                                   std::function<std::vector<int>(int)> keyStream = nullptr,
                                   std::function<void(int)> onPresented = nullptr) {
    scripted::Script script;
    script.keysDown = std::move(keysDown);
    script.framesBeforeClose = 0;  // the stage does not stop on a closed window
    script.keyStream = std::move(keyStream);
    script.onFramePresented = std::move(onPresented);
    return script;
  }

  // A new script forgets which file each handle was loaded from; loading the same files in
  // the same order gives the same handles their names back, as the unit tests see them.
  void restart(scripted::Script script) {
    scripted::play(std::move(script));
    for (const std::string& path : imagePaths_) {
      platform::loadImage(path.c_str());
    }
  }

  static std::string firstImageInFrame(int frame) {
    const std::vector<scripted::Draw> draws = scripted::drawsInFrame(frame);
    return draws.empty() ? std::string() : draws.front().image;
  }

  Stage stage_;
  std::vector<std::string> imagePaths_;
};

std::vector<int> noKeys(int) {
  return {};
}

// A press as each glide ends, alternating right and left: a glide's frames cover the tile and
// one more ends it, so every frame is part of a glide.
std::vector<int> glideBackAndForth(int frame) {
  const int inRound = frame % (2 * facts::kFramesPerTile);
  if (inRound == 0) {
    return {keycode::kRight};
  }
  if (inRound == facts::kFramesPerTile) {
    return {keycode::kLeft};
  }
  return {};
}

void runScreen(benchmark::State& state, const char* background,
               std::vector<int> (*keysInFrame)(int)) {
  BenchStage& stage = BenchStage::instance();
  stage.show(background);
  stage.play(keysInFrame);
  for (auto _ : state) {
    stage.runFrame();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_TitleFrame(benchmark::State& state) {
  runScreen(state, "title_back.png", noKeys);
}

void BM_ConquestFrameStandingStill(benchmark::State& state) {
  runScreen(state, "conquest_back.png", noKeys);
}

void BM_ConquestFrameGliding(benchmark::State& state) {
  runScreen(state, "conquest_back.png", glideBackAndForth);
}

void replay(const scripted::Call& call, platform::KeySnapshot& keys) {
  switch (call.op) {
    case scripted::Op::kPumpEvents:
      platform::pumpEvents();
      break;
    case scripted::Op::kIsKeyDown:
      platform::isKeyDown(call.args[0]);
      break;
    case scripted::Op::kReadKeyboard:
      platform::readKeyboard(keys);
      break;
    case scripted::Op::kClearScreen:
      platform::clearScreen();
      break;
    case scripted::Op::kDrawImage:
      platform::drawImage(call.args[0], call.args[1], call.args[2], call.args[3]);
      break;
    case scripted::Op::kPresentFrame:
      platform::presentFrame();
      break;
    default:
      throw std::logic_error("a frame made a call the replay does not know");
  }
}

// The reference: the calls one conquest frame makes, replayed straight into the scripted
// platform with no game code in between.
void BM_ScriptedPlatformAloneConquestFrame(benchmark::State& state) {
  BenchStage& stage = BenchStage::instance();
  stage.show("conquest_back.png");
  std::vector<scripted::Call> frame;
  stage.play(noKeys, [&frame](int) {
    // Image loads from before the frame are left out: the stage made them, not the frame.
    for (const scripted::Call& call : scripted::calls()) {
      if (call.frame >= 0) {
        frame.push_back(call);
      }
    }
  });
  stage.runFrame();
  stage.play(noKeys);
  platform::KeySnapshot keys{};
  for (auto _ : state) {
    for (const scripted::Call& call : frame) {
      replay(call, keys);
    }
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_TitleFrame);
BENCHMARK(BM_ConquestFrameStandingStill);
BENCHMARK(BM_ConquestFrameGliding);
BENCHMARK(BM_ScriptedPlatformAloneConquestFrame);

BENCHMARK_MAIN();
