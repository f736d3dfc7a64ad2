/*
 * Plays chapters with random input and reports runs in which the player is held too long, or the
 * player or a threat stays still too long. For each run, chapter and difficulty, RunSoak writes
 * the text from RandomScript to a file and hands it to PlayOne, which steps a fresh headless
 * engine, looks at the scene after each frame and returns a RunResult. RunSoak adds the results
 * up, copies the scripts worth keeping and derives the exit status. The script goes through a file
 * so that the same run can be replayed in the simulator.
 */
#include "app/soak.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include "enemies/chainsaw_man_script.h"
#include "enemies/enemy.h"
#include "flow/game_controll.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/scene.h"
#include "platform/simulator.h"
#include "player/player_controller.h"

namespace app {

namespace {

// Used for the script's "dt", the frame count and the frames themselves; a replay matches the run
// only while these agree.
constexpr double kDt = 0.02;
constexpr float kScreenW = 1280, kScreenH = 720;
// How long each of these may last, in scaled seconds, before it is a fault.
constexpr double kCatchLimit = 30;  // a catch (or any hold on the player) until the respawn or the game over
constexpr double kStillLimit = 60;  // a threat in a walking mode, or a player pushing the stick, not moving
// Ground distances that count as having moved. Anything up to them, such as jitter in place,
// leaves the timer running.
constexpr float kThreatMoved = 0.5f;
constexpr float kPlayerMoved = 0.25f;

struct Settings {
  std::vector<int> chapters{2, 3, 4, 5};
  std::vector<int> difficulties{1, 2};
  double minutes = 10;
  int runs = 1;  // per chapter and difficulty
  long long seed = 1;
  std::string keep;  // where the scripts of faulty runs are copied
  std::string traces;  // where each run's trace is written ("" for none)
  bool keepAll = false;  // --keep keeps every run's script, not only the faulty ones
  bool verbose = false;
};

// The whole of each item must be a number: "2,3" gives 2 and 3, while "2x" and "2,,3" fail. `out`
// is emptied first, so its defaults are gone even on failure.
bool ParseList(const std::string& s, std::vector<int>& out) {
  out.clear();
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) {
    char* end = nullptr;
    long v = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end) return false;
    out.push_back(static_cast<int>(v));
  }
  return !out.empty();
}

// ---- the input ------------------------------------------------------------------

std::string Num(double v) {
  // Fixed notation with three decimals, so 0.1 becomes 0.100 and a small value never turns into an
  // exponent.
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", v);
  return b;
}

// A script of `seconds` of random play: mostly moving and looking about, with
// presses of every action, taps anywhere on the screen and pauses.
std::string RandomScript(uint64_t seed, int difficulty, double seconds) {
  std::mt19937_64 rng(seed);
  // Each call draws from the one generator, so adding, removing or reordering a call changes the
  // rest of the script for the same seed.
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  std::ostringstream s;
  // PlayOne reduces the engine's seed in the same way and sets the same two preferences, because
  // it does not read them from the script. Change both places together, or a replay will differ
  // from the run.
  s << "{\"dt\": " << kDt << ", \"seed\": " << seed % 1000000007ULL << ",\n\"prefs\": {\"Dificuldade\": " << difficulty
    << ", \"GhostMode\": 0},\n\"steps\": [\n";
  bool first = true;
  auto step = [&](double at, const std::string& body) {
    // Steps come out in time order because t only grows between calls.
    s << (first ? "" : ",\n") << "{\"at\": " << Num(at) << ", " << body << "}";
    first = false;
  };
  auto pos = [](double x, double y) { return "[" + Num(x) + ", " + Num(y) + "]"; };
  // Lives enough for the whole run, in the script itself so that its replay in the simulator plays the same.
  step(0.1, "\"set\": \"@gc:GameControll\", \"field\": \"lifeCount\", \"value\": 1000000");
  static const char* kPresses[] = {"Interact", "Crouch", "Drop", "Unhide"};
  double t = 0.3;
  // Checked only between actions, so a drag or a pause begun just before the end may run past it.
  while (t < seconds) {
    // The bounds below are cumulative: 30% looks, 28% stick changes, 26% presses, 12% taps and 4%
    // pauses. A pick of 0.70, for one, is a press.
    const double pick = uni(0, 1);
    if (pick < 0.30) {  // a look drag on the right of the screen
      double x = uni(0.55, 0.95) * kScreenW, y = uni(0.2, 0.8) * kScreenH;
      step(t, "\"pointer\": \"down\", \"id\": 1, \"pos\": " + pos(x, y));
      // The cast drops the fraction, which gives 2 to 7 moves.
      const int moves = 2 + static_cast<int>(uni(0, 6));
      for (int i = 0; i < moves; ++i) {
        t += 0.05;
        // Clamped to the screen, 0 to 1279 across and 0 to 719 down, so a drag cannot wander off
        // it.
        x = std::fmin(std::fmax(x + uni(-90, 90), 0), kScreenW - 1);
        y = std::fmin(std::fmax(y + uni(-40, 40), 0), kScreenH - 1);
        step(t, "\"pointer\": \"drag\", \"id\": 1, \"pos\": " + pos(x, y));
      }
      t += 0.05;
      step(t, "\"pointer\": \"up\", \"id\": 1, \"pos\": " + pos(x, y));
    } else if (pick < 0.58) {  // the stick, held until the next change
      const bool horizontal = uni(0, 1) < 0.5;
      // About one change in eight lets the axis go back to zero. The two axes change separately,
      // so one stays held while the other is set.
      const double v = uni(0, 1) < 0.12 ? 0.0 : uni(-1, 1);
      step(t, std::string("\"axis\": \"") + (horizontal ? "Horizontal" : "Vertical") + "\", \"value\": " + Num(v));
    } else if (pick < 0.84) {
      // The remainder guards the index: rounding in the distribution may yield its upper bound, 4,
      // which then becomes 0.
      step(t, std::string("\"press\": \"") + kPresses[static_cast<int>(uni(0, 4)) % 4] + "\"");
    } else if (pick < 0.96) {  // a tap anywhere: a button, the stick, the view
      const std::string p = pos(uni(0, kScreenW - 1), uni(0, kScreenH - 1));
      step(t, "\"pointer\": \"down\", \"id\": 2, \"pos\": " + p);
      // Three frames at 0.02 s, so the press and the release do not fall into the same frame.
      t += 0.06;
      step(t, "\"pointer\": \"up\", \"id\": 2, \"pos\": " + p);
    } else {  // a pause, and back
      step(t, "\"press\": \"Pause\"");
      t += uni(0.5, 4);
      step(t, "\"press\": \"Pause\"");
    }
    // Exponential gaps: most are short and a few are long. A draw of 0.5 waits 0.24 s, and the cap
    // of 0.999 keeps the logarithm finite and the wait under 2.5 s.
    t += -std::log(1 - uni(0, 0.999)) * 0.35;
  }
  s << "\n]}\n";
  return s.str();
}

// ---- the watch --------------------------------------------------------------------

float FlatDistance(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Scaled seconds a condition has held without its object moving.
struct Stillness {
  bool on = false;
  // Where the object was when the timer last started, not where it was in the last frame.
  eng::Vec3 anchor;
  double since = 0;
  void Reset() { on = false; }
  // Returns the seconds it has stood still while `holds`.
  double Update(bool holds, eng::Vec3 at, double now, float moved) {
    if (!holds) {
      on = false;
      return 0;
    }
    // Measuring from the anchor lets slow movement add up: at 0.1 a second with a limit of 0.5,
    // the timer starts again after about five seconds. Height is ignored, so bobbing or falling on
    // the spot still counts as still.
    if (!on || FlatDistance(at, anchor) > moved) {
      on = true;
      anchor = at;
      since = now;
    }
    return now - since;
  }
};

struct Fault {
  double t;
  std::string what;
};

struct RunResult {
  double seconds = 0;  // scaled seconds played in the chapter
  int exitStatus = 0;
  int deaths = 0;    // lives lost
  int restarts = 0;  // the run left the chapter (a menu, a win) and started it again
  std::vector<Fault> faults;
};

// The modes in which the stalker is expected to cover ground. In any other, such as "catch",
// standing is normal and the timer is off.
bool Walks(std::string_view mode) {
  return mode == "patrol" || mode == "chase" || mode == "follow" || mode == "search";
}

// Plays one script in an engine and data directory of its own, so nothing saved by one run reaches
// the next. Status 2 is returned when the setup fails.
RunResult PlayOne(const Settings& st, int chapter, int difficulty, uint64_t seed, const std::string& scriptFile,
                  const std::string& contentDir, const std::string& tracePath) {
  RunResult r;
  char tmpl[] = "/tmp/horror-soak-XXXXXX";
  if (!mkdtemp(tmpl)) {
    r.exitStatus = 2;
    return r;
  }
  const std::string dataDir = tmpl;
  {
    // The block around these ends the engine before the data directory it was given is removed
    // below.
    eng::ScriptPlayer script;
    std::string err;
    if (!script.Load(scriptFile, err)) {
      std::fprintf(stderr, "%s\n", err.c_str());
      r.exitStatus = 2;
      return r;
    }
    eng::EngineOptions eo;
    eo.contentDir = contentDir;
    eo.dataDir = dataDir;
    eo.language = "en";
    eo.seed = seed % 1000000007ULL;
    eo.headless = true;
    eo.quietLog = !st.verbose;
    eo.screenWidth = kScreenW;
    eo.screenHeight = kScreenH;
    eng::Engine engine(eo);
    if (!tracePath.empty() && !engine.trace().Open(tracePath, err)) {
      std::fprintf(stderr, "%s\n", err.c_str());
      r.exitStatus = 2;
      return r;
    }
    engine.prefs().Open(dataDir + "/prefs.json");
    engine.prefs().Seed("Dificuldade", difficulty);
    engine.prefs().Seed("GhostMode", 0);
    std::string sceneError;
    if (!eng::LoadSceneArgument(engine, std::to_string(chapter), sceneError) || !sceneError.empty()) {
      std::fprintf(stderr, "chapter %d: %s\n", chapter, sceneError.c_str());
      r.exitStatus = 2;
      return r;
    }
    script.Attach(engine);
    // Ten minutes make 30000 frames. Paused frames use them up too, so the chapter seconds
    // reported can be fewer.
    const long long frames = static_cast<long long>(st.minutes * 60 / kDt);
    // Kept only to notice, by comparing pointers, that the game has moved to another scene.
    const eng::Scene* chapterScene = engine.scene();
    Stillness player, stalkerStill, sawStill;
    double caughtFor = 0, heldFor = 0;
    double lastT = engine.time().time();
    // -1 means no count yet, so the first frame of a chapter cannot be taken for a death.
    int lastLives = -1;
    // Indexed by kind of fault: 0 the player held or caught, 1 the player still, 2 the stalker
    // still, 3 the chainsaw stalker still.
    bool reported[4] = {false, false, false, false};
    auto fault = [&](int kind, double t, std::string what) {
      if (reported[kind]) return;  // one of each kind a run: the first tells where it went wrong
      reported[kind] = true;
      r.faults.push_back({t, std::move(what)});
    };
    for (long long f = 0; f < frames && !engine.quitRequested() && script.status() == 0; ++f) {
      // The same order and time as in the simulator's loop, which a replay depends on.
      script.BeforeFrame(engine.time().realTime() + kDt);
      engine.Frame(kDt);
      eng::Scene* scene = engine.scene();
      // A tap on the pause menu's exit, a win, a lost run: the player starts
      // the chapter again and the soak plays on.
      auto* gc = scene ? scene->FindComponent<GameControll>() : nullptr;
      const bool won = gc && gc->gameWinPanel && gc->gameWinPanel->activeInHierarchy();
      if (scene != chapterScene || !scene || won) {
        ++r.restarts;
        const eng::BuildEntry* entry = engine.scenes().FindByIndex(chapter);
        if (!entry || !engine.scenes().LoadNow(*entry)) {
          r.exitStatus = 2;
          break;
        }
        // Everything measured in the old scene is dropped, since positions and lives start afresh.
        // lastT is set as well, or the next step would include time from before the load. The
        // script is not rewound: its remaining steps go on in the new scene.
        chapterScene = engine.scene();
        player.Reset();
        stalkerStill.Reset();
        sawStill.Reset();
        caughtFor = heldFor = 0;
        lastLives = -1;
        lastT = engine.time().time();
        continue;
      }
      const double now = engine.time().time();
      // Scaled time, not kDt, so slow motion stretches the limits in the same proportion.
      const double step = now - lastT;
      lastT = now;
      if (step <= 0) continue;  // paused: nothing can move
      r.seconds += step;
      // Compared before the top-up below, and lastLives is stored after it, so added lives are
      // never read as a change. A drop of more than one within a frame counts as one death.
      if (gc && lastLives >= 0 && gc->lifeCount < lastLives) ++r.deaths;
      // A soak plays on (the script's lives are the first scene's; a restarted chapter starts with its own).
      if (gc && gc->lifeCount < 3) gc->lifeCount = 1000;
      lastLives = gc ? gc->lifeCount : -1;

      auto* pc = scene->FindComponent<PlayerController>();
      if (pc && pc->gameObject().activeInHierarchy()) {
        // A player in a hiding place is locked on purpose, so that time counts neither as being
        // held nor as being stuck.
        const bool hidden = static_cast<bool>(pc->hidePlace);
        heldFor = pc->locked && !hidden ? heldFor + step : 0;
        if (heldFor > kCatchLimit)
          fault(0, now, "the player has been held (caught, locked) for " + Num(heldFor) + " s");
        const eng::Input& in = engine.input();
        // The two axes add up: 0.2 on each is a push, 0.25 on one alone is not.
        const bool pushing = std::fabs(in.GetAxis("Horizontal")) + std::fabs(in.GetAxis("Vertical")) > 0.3f;
        const double still = player.Update(pushing && !hidden && !pc->locked && !pc->lockedMovement,
                                           pc->transform().position(), now, kPlayerMoved);
        if (still > kStillLimit) {
          const eng::Vec3 p = pc->transform().position();
          fault(1, now, "the player pushes the stick and has not moved for 60 s at [" + Num(p.x) + ", " + Num(p.y) +
                            ", " + Num(p.z) + "]");
        }
      }
      if (auto* e = scene->FindComponent<Enemy>(); e && e->isActiveAndEnabled()) {
        const std::string_view mode = e->mode();
        // Counted apart from heldFor, yet both report kind 0, so a catch that also locks the
        // player is told only once.
        caughtFor = mode == "catch" ? caughtFor + step : 0;
        if (caughtFor > kCatchLimit) fault(0, now, "the stalker's catch has not ended in 30 s");
        if (stalkerStill.Update(Walks(mode), e->transform().position(), now, kThreatMoved) > kStillLimit) {
          const eng::Vec3 p = e->transform().position();
          fault(2, now, "the stalker has stood still for 60 s in \"" + std::string(mode) + "\" at [" + Num(p.x) +
                            ", " + Num(p.y) + ", " + Num(p.z) + "]");
        }
      } else {
        // A stalker that is absent or disabled starts from zero when it returns; otherwise the
        // time away would count as standing still.
        stalkerStill.Reset();
        caughtFor = 0;
      }
      if (auto* c = scene->FindComponent<ChainsawManScript>(); c && c->isActiveAndEnabled()) {
        const ChainsawManScript::Mode mode = c->state();
        // Only these two modes are expected to move; any other switches the timer off.
        const bool walking = mode == ChainsawManScript::Mode::Patrol || mode == ChainsawManScript::Mode::Sprint;
        if (sawStill.Update(walking, c->transform().position(), now, kThreatMoved) > kStillLimit) {
          const eng::Vec3 p = c->transform().position();
          fault(3, now, "the chainsaw stalker has stood still for 60 s in \"" +
                            std::string(ChainsawManScript::ModeName(mode)) + "\" at [" + Num(p.x) + ", " + Num(p.y) +
                            ", " + Num(p.z) + "]");
        }
      } else {
        sawStill.Reset();
      }
    }
    script.Detach();
    r.exitStatus = script.status();
  }
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  return r;
}

}  // namespace

// Returns 0 when no run was faulty, 1 when at least one had a fault or a bad exit, and 2 for bad
// arguments or when the scripts cannot be written.
int RunSoak(const std::vector<std::string>& args, const std::string& contentDir) {
  Settings st;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    const std::string v = hasValue ? args[i + 1] : "";
    // Starts false for the last argument, so an option that needs a value fails there. The two
    // flags continue before the check and before the extra step that skips a value.
    bool ok = hasValue;
    // atof and atoi give 0 for a word, so the tests for more than zero refuse it along with zero
    // itself.
    if (a == "--chapters" && ok) ok = ParseList(v, st.chapters);
    else if (a == "--difficulties" && ok) ok = ParseList(v, st.difficulties);
    else if (a == "--minutes" && ok) ok = (st.minutes = std::atof(v.c_str())) > 0;
    else if (a == "--runs" && ok) ok = (st.runs = std::atoi(v.c_str())) > 0;
    else if (a == "--seed" && ok) ok = (st.seed = std::atoll(v.c_str())) >= 0;
    else if (a == "--keep" && ok) st.keep = v;
    else if (a == "--traces" && ok) st.traces = v;
    else if (a == "--keep-all") {
      st.keepAll = true;
      continue;
    }
    else if (a == "--verbose") {
      st.verbose = true;
      continue;
    } else ok = false;
    if (!ok) {
      std::fprintf(stderr,
                   "usage: horror soak [--chapters 2,3,4,5] [--difficulties 1,2] [--minutes M] [--runs N] "
                   "[--seed S] [--keep DIR] [--keep-all] [--traces DIR] [--verbose]\n");
      return 2;
    }
    ++i;
  }
  char tmpl[] = "/tmp/horror-soak-scripts-XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  const std::string scripts = tmpl;
  int runs = 0, faulty = 0, bad = 0, left = 0, deaths = 0;
  double seconds = 0;
  // Repeats are the outer loop, so each chapter and difficulty has been played once before any is
  // played again.
  for (int n = 0; n < st.runs; ++n) {
    for (int chapter : st.chapters) {
      for (int difficulty : st.difficulties) {
        // `runs` counts across all three loops, so each run has its own seed. With the defaults,
        // chapter 2 takes seeds 1 and 2, chapter 3 takes 3 and 4, and so on up to 8.
        const uint64_t seed = static_cast<uint64_t>(st.seed) + static_cast<uint64_t>(runs);
        const std::string name =
            "soak-ch" + std::to_string(chapter) + "-d" + std::to_string(difficulty) + "-s" + std::to_string(seed) + ".json";
        const std::string file = scripts + "/" + name;
        std::string err;
        if (!eng::Files::WriteTextAtomic(file, RandomScript(seed, difficulty, st.minutes * 60), err)) {
          std::fprintf(stderr, "horror soak: %s\n", err.c_str());
          return 2;
        }
        // Said before the run, so a crash names the run that crashed.
        std::printf("run %d: chapter %d, difficulty %d, seed %llu ...", runs + 1, chapter, difficulty,
                    static_cast<unsigned long long>(seed));
        std::fflush(stdout);
        std::string trace;
        if (!st.traces.empty()) {
          std::filesystem::create_directories(st.traces);
          // The added letter makes the name end in ".jsonl".
          trace = st.traces + "/" + name + "l";
        }
        RunResult r = PlayOne(st, chapter, difficulty, seed, file, contentDir, trace);
        ++runs;
        seconds += r.seconds;
        left += r.restarts;
        deaths += r.deaths;
        std::printf(" %.0f s, %d deaths, %d restarts%s\n", r.seconds, r.deaths, r.restarts, r.exitStatus ? ", bad exit" : "");
        for (const Fault& f : r.faults) std::printf("  FAULT at t %.2f: %s\n", f.t, f.what.c_str());
        if (r.exitStatus) ++bad;
        // A bad exit counts here too, so the bad runs are part of the faulty ones and the final
        // status needs only this total.
        if (!r.faults.empty() || r.exitStatus) ++faulty;
        // Restarts alone are ordinary, so they keep a script only with --verbose.
        if (!r.faults.empty() || r.exitStatus || (r.restarts && st.verbose) || st.keepAll) {
          if (!st.keep.empty()) {
            std::filesystem::create_directories(st.keep);
            std::error_code ec;
            std::filesystem::copy_file(file, st.keep + "/" + name, std::filesystem::copy_options::overwrite_existing, ec);
            // The simulator does not start a chapter again after it is left, so past the first
            // restart its replay and this run part ways.
            std::printf("  replay: horror sim %d --script %s/%s --trace -%s\n", chapter, st.keep.c_str(), name.c_str(),
                        r.restarts ? " (the same run up to its first restart)" : "");
          }
        }
        std::fflush(stdout);
        std::error_code ec;
        // Deleted after any copy is made, so a long soak holds one script at a time in the
        // temporary directory.
        std::filesystem::remove(file, ec);
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(scripts, ec);
  std::printf("soak: %d runs, %.2f simulated hours in the chapters, %d deaths, %d restarts of a chapter, %d with faults, %d bad exits\n",
              runs, seconds / 3600, deaths, left, faulty, bad);
  return faulty ? 1 : 0;
}

}  // namespace app
