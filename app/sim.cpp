/*
 * Plays one scene headless at a fixed frame time, with input from an optional script. RunSimulator
 * takes settings such as the frame time, seed and language from the options, then the script, then
 * a default, and prepares the data directory, engine, preferences and scene in that order. It then
 * alternates the script player and the engine frame by frame until the frames run out, the game
 * asks to quit or the player reports a status. Setup that fails returns 2.
 */
#include "app/sim.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/engine.h"
#include "platform/simulator.h"

namespace eng {

namespace {

void Fail(const std::string& msg) { std::fprintf(stderr, "%s\n", msg.c_str()); }

}  // namespace

int RunSimulator(const SimOptions& opt) {
  // ---- the script ----
  ScriptPlayer player;
  const std::string sfile = opt.script;
  if (!sfile.empty()) {
    std::string err;
    if (!player.Load(sfile, err)) {
      Fail(err);
      return 2;
    }
  }
  const Value& script = player.root();
  // A key that is missing or is not a number gives the fallback.
  auto scriptNum = [&](const char* key, double fallback) {
    const Value* v = script.Find(key);
    return v && v->IsNumber() ? v->AsFloat() : fallback;
  };
  double dt = opt.dt > 0 ? opt.dt : scriptNum("dt", 0.02);
  if (!IsFrameTime(dt)) {
    Fail(sfile + ": \"dt\" must be from 0.001 to 1 second");
    return 2;
  }
  long long seed = opt.seed >= 0 ? opt.seed : static_cast<long long>(scriptNum("seed", 1));
  std::string lang = opt.lang;
  if (lang.empty()) {
    const Value* l = script.Find("lang");
    lang = l && l->IsString() ? l->AsString() : "en";
  }
  double seconds = opt.seconds;
  // Negative means not given: a last step at 4.5 s makes the run 5.5 s, which leaves a second to
  // see its effect.
  if (seconds < 0) seconds = player.lastStepTime() < 0 ? 10.0 : player.lastStepTime() + 1.0;
  long long frames = 0;
  if (std::string err; !FrameCount(seconds, dt, frames, err)) {
    Fail(err);
    return 2;
  }

  // ---- the data directory ----
  std::string dataDir = opt.dataDir;
  bool tempDir = false;
  if (dataDir.empty()) {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/horror-sim-XXXXXX";
    if (!mkdtemp(tmpl)) {
      Fail("cannot make a temporary data directory");
      return 2;
    }
    dataDir = tmpl;
    tempDir = true;
  }
  // Declared before the engine and so destroyed after it: the directory goes only when the engine
  // is gone, on whichever return is taken. The error_code form keeps a failed removal from
  // throwing out of the destructor.
  struct Cleanup {
    std::string dir;
    bool on;
    ~Cleanup() {
      if (on) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
      }
    }
  } cleanup{dataDir, tempDir};

  EngineOptions eo;
  eo.contentDir = opt.contentDir;
  eo.dataDir = dataDir;
  eo.language = lang;
  eo.seed = static_cast<uint64_t>(seed);
  eo.headless = true;
  eo.quietLog = opt.quiet;
  if (const Value* scr = script.Find("screen"); scr && scr->IsArray() && scr->size() == 2) {
    eo.screenWidth = static_cast<float>(scr->AsArray()[0].AsFloat());
    eo.screenHeight = static_cast<float>(scr->AsArray()[1].AsFloat());
  }
  Engine engine(eo);
  // --quiet keeps the developer log off stderr, not the errors: each configuration error (why
  // the run exits 2) still gets its line.
  int errorsShown = 0;
  if (opt.quiet)
    engine.log().SetProblemSink([&engine, &errorsShown](const std::string& line) {
      if (engine.log().configErrors() <= errorsShown) return;  // a content problem: the log's
      errorsShown = engine.log().configErrors();
      Fail(line);
    });
  if (!opt.tracePath.empty()) {
    std::string err;
    if (!engine.trace().Open(opt.tracePath, err)) {
      Fail(err);
      return 2;
    }
  }
  // Opened and seeded before the scene loads, so that the values are there for whatever reads them
  // during loading.
  engine.prefs().Open(dataDir + "/prefs.json");
  if (const Value* prefs = script.Find("prefs")) {
    if (!prefs->IsObject()) {
      Fail(sfile + ": \"prefs\" must be an object of key: value");
      return 2;
    }
    for (const auto& [k, v] : prefs->AsObject()) {
      // Integers are tested first, so that they are seeded as int and not as float.
      if (v.IsInt()) engine.prefs().Seed(k, static_cast<int>(v.AsInt()));
      else if (v.IsFloat()) engine.prefs().Seed(k, static_cast<float>(v.AsFloat()));
      else if (v.IsString()) engine.prefs().Seed(k, v.AsString());
      else {
        Fail(sfile + ": prefs \"" + k + "\": a preference is an integer, a number or a string");
        return 2;
      }
    }
  }

  // ---- the scene ----
  std::string sceneError;
  bool loaded = LoadSceneArgument(engine, opt.scene, sceneError);
  if (!sceneError.empty()) {
    Fail(sceneError);
    return 2;
  }
  if (!loaded || engine.log().configErrors() > 0) return 2;

  // ---- the run ----
  player.Attach(engine);
  // The player goes first and gets the present time plus one frame, so at 1.00 with a dt of 0.02
  // it is given 1.02.
  for (long long f = 0; f < frames && !engine.quitRequested() && player.status() == 0; ++f) {
    player.BeforeFrame(engine.time().realTime() + dt);
    engine.Frame(dt);
  }
  player.Detach();
  int status = player.status();
  // An error logged during the run turns success into 2, but a status set by the player is kept.
  if (status == 0 && engine.log().configErrors() > 0) status = 2;
  return status;
}

}  // namespace eng
