// The prison at the default brightness with the torch off: the hall and the gallery upstairs
// show their floor (lamps on, and the hall in the breaker's blackout by its emergency lamps), and
// the green exit sign over the yard gate glows at the hall's far end.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_command.h"

namespace {

constexpr int kW = 480, kH = 270;

using testing_support::RunCommand;

struct View {
  const char* name;
  float x, y, z;
  float yaw;  // degrees, 0 along +Z, 90 along +X (east)
  bool blackout;
  bool exitSignAhead;
};

// A script that puts the player at the view (the spawn moved there and a respawn), turns him by a
// drag on the look area (from the spawn's heading, south), switches the torch, the warden and the
// panels off, and throws the breaker for a blackout.
std::string Script(const View& v) {
  const float degPerPx = 50.0f / 60.0f * 1280.0f / kW;  // "Sensitivity" 50
  float turn = v.yaw - 180.0f;
  while (turn > 180) turn -= 360;
  while (turn < -180) turn += 360;
  const float px = 300.0f + turn / degPerPx;
  std::ostringstream s;
  s << "{\"dt\": 0.02, \"seed\": 1, \"prefs\": {\"Dificuldade\": 0}, \"steps\": [\n"
    << "{\"at\": 3.5, \"set\": \"@stalker\", \"field\": \"active\", \"value\": false},\n"
    << "{\"at\": 3.5, \"set\": \"@flashlight\", \"field\": \"active\", \"value\": false},\n"
    << "{\"at\": 3.5, \"set\": \"@spawn\", \"field\": \"position\", \"value\": [" << v.x << ", " << v.y << ", " << v.z
    << "]},\n"
    << "{\"at\": 3.52, \"call\": \"@gc:GameControll\", \"op\": \"Respawn\"},\n"
    << "{\"at\": 3.7, \"pointer\": \"down\", \"id\": 1, \"pos\": [300, 135]},\n"
    << "{\"at\": 3.76, \"pointer\": \"drag\", \"id\": 1, \"pos\": [" << px << ", 135]},\n"
    << "{\"at\": 3.82, \"pointer\": \"up\", \"id\": 1, \"pos\": [" << px << ", 135]},\n";
  if (v.blackout) s << "{\"at\": 3.5, \"call\": \"@breaker:TurnOffLightsScript\", \"op\": \"TurnOff\"},\n";
  s << "{\"at\": 3.9, \"set\": \"@goal_panel\", \"field\": \"active\", \"value\": false},\n"
    << "{\"at\": 3.9, \"set\": \"@objective_panel\", \"field\": \"active\", \"value\": false}\n]}\n";
  return s.str();
}

// Plays the prison from view `v` in the game's own binary and loads its screenshot (RGB, kW wide).
std::vector<unsigned char> Shoot(const View& v, int& w, int& h) {
  const std::string dir = ::testing::TempDir() + "/prison_" + v.name;
  const std::string script = dir + ".json";
  const std::string png = dir + ".png";
  std::ofstream(script) << Script(v);
  int status = -1;
  // In the sanitizer build the child's leak check is off: LeakSanitizer's own scan of the
  // threads trips over the GL driver's thread-local storage in these longer runs ("Tracer
  // caught signal 11" in its DTLS walk, a fault of the sanitizer, not a leak). The renderer
  // stays under leak checks in the in-process render tests.
  std::string out = RunCommand("env SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " +
                                   std::string(HORROR_BINARY) +
                                   " --scene 5 --size 480x270 --script " + script + " --screenshot " + png +
                                   " --at 4.5 --data-dir " + dir,
                               status);
  EXPECT_EQ(status, 0) << out;
  int n = 0;
  w = h = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
  if (!px) return {};
  std::vector<unsigned char> rgb(px, px + static_cast<size_t>(w) * h * 3);
  stbi_image_free(px);
  return rgb;
}

TEST(PrisonShots, CorridorsShowTheirFloorOutsideTheTorchAndTheExitSignGlows) {
  const View views[] = {
      {"hall_east", -12.5f, 0.91f, 0.0f, 90, false, true},
      {"hall_west", 12.0f, 0.91f, 0.0f, 270, false, false},
      {"hall_east_blackout", -12.5f, 0.91f, 0.0f, 90, true, true},
      {"hall_west_blackout", 12.0f, 0.91f, 0.0f, 270, true, false},
      {"gallery_west", 12.5f, 4.41f, 0.0f, 270, false, false},
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    int w = 0, h = 0;
    const std::vector<unsigned char> rgb = Shoot(v, w, h);
    ASSERT_FALSE(rgb.empty());
    ASSERT_EQ(w, kW);
    const unsigned char* px = rgb.data();
    auto at = [&](int x, int y) { return px + (static_cast<size_t>(y) * w + x) * 3; };
    auto luma = [&](int x, int y) {
      const unsigned char* p = at(x, y);
      return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    };
    auto mean = [&](int x0, int y0, int x1, int y1) {
      double sum = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += luma(x, y);
      return sum / ((x1 - x0) * (y1 - y0));
    };
    EXPECT_GE(mean(0, 0, w, h), 20.0) << "the corridor's view";
    // The floor ahead, between the hands (image rows run from the top).
    EXPECT_GE(mean(w * 35 / 100, h * 62 / 100, w * 65 / 100, h * 72 / 100), 14.0) << "the floor ahead";
    // Still a dark place: a good part of the view is deep shadow.
    int dark = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) dark += luma(x, y) < 14;
    EXPECT_GT(static_cast<double>(dark) / (w * h), 0.05) << "the dark is kept";
    // The exit signs: strongly green pixels in the middle of the view, towards the far end.
    int green = 0;
    for (int y = h / 5; y < h * 3 / 5; ++y)
      for (int x = w / 4; x < w * 3 / 4; ++x) {
        const unsigned char* p = at(x, y);
        green += p[1] > 70 && p[1] > p[0] + 40 && p[1] > p[2] + 30;
      }
    if (v.exitSignAhead) {
      EXPECT_GT(green, 30) << "the exit sign glows ahead";
    }
  }
}

}  // namespace

namespace {

// In the blackout, the breaker just thrown: the player turns from it to the guard room's door and the
// way to the lift room shows, an amber LIFT sign glowing over that door (the lamps out, the torch off).
TEST(PrisonShots, FromTheBreakerTheAmberWayToTheLiftShowsInTheBlackout) {
  const View v{"breaker_to_lift", -13.0f, 0.91f, -4.5f, 58, true, false};
  int w = 0, h = 0;
  const std::vector<unsigned char> rgb = Shoot(v, w, h);
  ASSERT_FALSE(rgb.empty());
  ASSERT_EQ(w, kW);
  const unsigned char* px = rgb.data();
  // Amber: strongly red and yellow, little blue; in the upper half of the view, where the sign hangs
  // over the door. The red emergency light alone has little green.
  int amber = 0;
  for (int y = 0; y < h / 2; ++y)
    for (int x = w / 5; x < w * 4 / 5; ++x) {
      const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
      amber += p[0] > 150 && p[1] > 80 && p[1] < p[0] - 20 && p[2] < p[1] / 2;
    }
  EXPECT_GT(amber, 25) << "the amber LIFT sign over the guard room's door";
}

}  // namespace
