// The `horror` command line: a screenshot without any display, and one clear
// message when no window can open.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/run_command.h"

namespace {

using testing_support::RunCommand;

// Runs the built program as a child process through RunCommand and judges it from outside, by its
// exit status, its captured output, the screenshot it saves and the trace it writes. A test builds
// a command line with its environment changes in front, runs it, then reads the resulting files
// back from gtest's temp directory. Status starts at -1 so that a value nobody set can't pass for
// success, and the output is attached to failures as the diagnosis. Tests that read files stop at
// a bad exit status, since the files mean nothing after a failed run.
const std::string kScene = std::string(HORROR_TEST_FIXTURES) + "/render/labels.json";

TEST(Cli, ScreenshotWithoutDisplay) {
  std::string png = ::testing::TempDir() + "/cli_shot.png";
  // An image left by an earlier run would satisfy the load below even if this run saved nothing.
  std::remove(png.c_str());
  int status = -1;
  // The -u options strip the display variables and the SDL driver choice inherited from the
  // calling shell, so the result doesn't depend on the machine having a desktop session.
  std::string out = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(HORROR_BINARY) +
                            " --scene " + kScene + " --size 320x200 --screenshot " + png + " --at 0.2 --data-dir " +
                            ::testing::TempDir(),
                        status);
  ASSERT_EQ(status, 0) << out;
  int w = 0, h = 0, n = 0;
  // The last argument forces three bytes per pixel whatever the PNG stores, while n receives the
  // file's own channel count. The pixel arithmetic therefore multiplies by 3, not by n.
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  // The white label sits at the bottom: the last rows hold light pixels, the top row is dark.
  int light = 0;
  // Covers rows 160 to 199 of the 200 and reads only the red byte of each pixel. Each comparison
  // adds 0 or 1, so light is a pixel count.
  for (int y = h - 40; y < h; ++y)
    for (int x = 0; x < w; ++x) light += px[(y * w + x) * 3] > 200;
  EXPECT_GT(light, 20);
  stbi_image_free(px);
}

// The same frame from an OpenGL ES context and from a desktop core context.
TEST(Cli, EsAndCoreContextsDrawTheSame) {
  std::vector<unsigned char> images[2];
  // Each entry is pasted directly before the binary's path, so the trailing space is needed to end
  // the assignment. The empty entry leaves the program to its default context.
  const char* profiles[2] = {"", "HORROR_GL=core "};
  for (int k = 0; k < 2; ++k) {
    std::string png = ::testing::TempDir() + "/cli_profile" + std::to_string(k) + ".png";
    int status = -1;
    std::string out = RunCommand(std::string("env SDL_VIDEODRIVER=offscreen ") + profiles[k] + HORROR_BINARY +
                                     " --scene " + kScene + " --size 200x120 --screenshot " + png +
                                     " --at 0.1 --data-dir " + ::testing::TempDir(),
                                 status);
    ASSERT_EQ(status, 0) << out;
    // Without this check both runs could get the same kind of context and the comparison would
    // prove nothing.
    EXPECT_NE(out.find(k == 0 ? "OpenGL ES" : "Core Profile"), std::string::npos) << out;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    // Copies the pixels out, 200 * 120 * 3 = 72000 bytes, because the decoder's buffer is freed
    // before the next pass.
    images[k].assign(px, px + w * h * 3);
    stbi_image_free(px);
  }
  // The loop below indexes both images by the first one's size, so unequal sizes must stop the
  // test here.
  ASSERT_EQ(images[0].size(), images[1].size());
  long diff = 0;
  for (size_t i = 0; i < images[0].size(); ++i) diff += std::abs(images[0][i] - images[1][i]);
  // The mean difference per colour byte must stay under one step of 255, here a total below 72000.
  // That leaves room for rounding differences between the contexts but not for a missing label.
  EXPECT_LT(static_cast<double>(diff) / images[0].size(), 1.0);
}

TEST(Cli, ScriptReplaysInTheWindowWithTrace) {
  const std::string fx = std::string(HORROR_TEST_FIXTURES) + "/render/";
  std::string trace = ::testing::TempDir() + "/cli_trace.jsonl";
  std::string png = ::testing::TempDir() + "/cli_script.png";
  int status = -1;
  std::string out = RunCommand("env SDL_VIDEODRIVER=offscreen " + std::string(HORROR_BINARY) + " --scene " + kScene +
                                   " --script " + fx + "label_script.json --trace " + trace + " --size 160x90" +
                                   " --screenshot " + png + " --at 0.3 --data-dir " + ::testing::TempDir(),
                               status);
  ASSERT_EQ(status, 0) << out;
  FILE* f = std::fopen(trace.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string text;
  // fgets hands over at most 511 characters at a time; a longer trace line arrives in pieces,
  // which appending joins again before the search.
  char buf[512];
  while (std::fgets(buf, sizeof buf, f)) text += buf;
  std::fclose(f);
  // The step ran at its time (frame 2 at dt 0.05) and the probe saw its effect.
  EXPECT_NE(text.find("\"frame\":2,\"ev\":\"text\",\"object\":\"accents\",\"text\":\"¿Dónde?\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"ev\":\"probe\",\"target\":\"@accents:Label\",\"field\":\"text\",\"value\":\"¿Dónde?\""),
            std::string::npos)
      << text;

  // The second run names an object the scene doesn't have. Status still holds 0 from the first
  // run, so the expected 2 can only come from this one.
  out = RunCommand("env SDL_VIDEODRIVER=offscreen " + std::string(HORROR_BINARY) + " --scene " + kScene + " --script " +
                       fx + "bad_step_script.json --screenshot " + png + " --at 1 --data-dir " + ::testing::TempDir(),
                   status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("no object \"nobody\" in the scene"), std::string::npos) << out;
}

// --at counts real seconds: a game paused before it is still shot, on time.
TEST(Cli, ScreenshotWhilePaused) {
  const std::string fx = std::string(HORROR_TEST_FIXTURES) + "/render/";
  std::string trace = ::testing::TempDir() + "/cli_paused.jsonl";
  std::string png = ::testing::TempDir() + "/cli_paused.png";
  std::remove(png.c_str());
  int status = -1;
  std::string out = RunCommand("env SDL_VIDEODRIVER=offscreen " + std::string(HORROR_BINARY) + " --scene " + fx +
                                   "paused.json --script " + fx + "pause_script.json --trace " + trace +
                                   " --size 160x90 --screenshot " + png + " --at 1 --data-dir " + ::testing::TempDir(),
                               status);
  ASSERT_EQ(status, 0) << out;
  FILE* f = std::fopen(trace.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::vector<std::string> probes;
  char buf[512];
  // Filters piece by piece without joining, so it relies on each trace line fitting the 512-byte
  // buffer.
  while (std::fgets(buf, sizeof buf, f))
    if (std::strstr(buf, "\"ev\":\"probe\"")) probes.emplace_back(buf);
  std::fclose(f);
  // The probe before the shot ran with scene time frozen at the pause; the one after it never did.
  ASSERT_EQ(probes.size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a prefix test: the probe's
  // line must open with time 0.1.
  EXPECT_EQ(probes[0].rfind("{\"t\":0.1,", 0), 0u) << probes[0];
  // Opening is enough to show the shot was taken, as any older file was removed before the run.
  f = std::fopen(png.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (f) std::fclose(f);
}

TEST(Cli, StatsReportFrameTimeAndDrawCalls) {
  std::string trace = ::testing::TempDir() + "/cli_stats.jsonl";
  std::string png = ::testing::TempDir() + "/cli_stats.png";
  int status = -1;
  std::string out = RunCommand("env SDL_VIDEODRIVER=offscreen " + std::string(HORROR_BINARY) + " --scene " + kScene +
                                   " --stats --trace " + trace + " --size 160x90 --screenshot " + png +
                                   " --at 0.2 --data-dir " + ::testing::TempDir(),
                               status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("stats: "), std::string::npos) << out;
  EXPECT_NE(out.find(" draw calls, "), std::string::npos) << out;
  EXPECT_NE(out.find("render scale 75 %"), std::string::npos) << out;
  FILE* f = std::fopen(trace.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string stats;
  char buf[512];
  // Each match overwrites the one before, so the last stats line is kept. With no match the string
  // stays empty and every key below is reported missing.
  while (std::fgets(buf, sizeof buf, f))
    if (std::strstr(buf, "\"ev\":\"stats\"")) stats = buf;
  std::fclose(f);
  for (const char* key : {"\"fps\":", "\"frameMs\":", "\"drawCalls\":", "\"renderScale\":75"})
    EXPECT_NE(stats.find(key), std::string::npos) << key << " in " << stats;
}

// The woods at the default brightness: a night, but the worn path reads
// against the forest floor and the trunks against the mist.
TEST(Cli, WoodsAtTheDefaultBrightnessShowTheirPath) {
  std::string png = ::testing::TempDir() + "/cli_woods.png";
  // A data directory of its own keeps this run apart from the one the other tests share.
  std::string data = ::testing::TempDir() + "/cli_woods_data";
  int status = -1;
  std::string out = RunCommand("env SDL_VIDEODRIVER=offscreen " + std::string(HORROR_BINARY) +
                                   " --scene 3 --size 480x270 --screenshot " + png + " --at 4 --data-dir " + data,
                               status);
  ASSERT_EQ(status, 0) << out;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  // The weights add up to 1, so the result stays on the 0 to 255 scale of the bytes and the
  // thresholds below can be read as byte values.
  auto luma = [&](int x, int y) {
    const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  };
  // The right and bottom edges are exclusive, and the rectangle must not be empty because its area
  // is the divisor. At 480x270 the path's patch runs from x 225 to 253 and y 189 to 209, which is
  // 29 * 21 = 609 pixels.
  auto mean = [&](int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += luma(x, y);
    return sum / ((x1 - x0) * (y1 - y0));
  };
  int dark = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dark += luma(x, y) < 16;
  EXPECT_GT(mean(0, 0, w, h), 16.0);
  // Of the 129600 pixels fewer than 32400 may be near black. The mean alone could be met by a few
  // bright spots in a black frame.
  EXPECT_LT(static_cast<double>(dark) / (w * h), 0.25);
  // The path ahead (low in the middle) against the floor beside it (to its right), both between
  // the player's hands and clear of the buttons.
  EXPECT_GT(mean(w * 47 / 100, h * 70 / 100, w * 53 / 100, h * 78 / 100),
            mean(w * 63 / 100, h * 70 / 100, w * 68 / 100, h * 78 / 100) + 6);
  stbi_image_free(px);
}

// Meshes, cameras and the interface are plain data to the headless simulator.
TEST(Cli, SimulatorLoadsTheSceneHeadless) {
  int status = -1;
  std::string out = RunCommand("env -u DISPLAY -u SDL_VIDEODRIVER " + std::string(HORROR_BINARY) + " sim " + kScene +
                                   " --seconds 0.1",
                               status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("drawing with"), std::string::npos) << out;  // no window, no GL
}

TEST(Cli, BadInputAndNoDisplay) {
  // The env text goes straight in front of the binary's path, so it is either empty or ends in a
  // space.
  struct Case {
    std::string args, env;
    int status;
    std::string message;
  };
  // Mistakes in the options or the scene name are expected to exit with 2, a window that can't
  // open with 1.
  const Case cases[] = {
      {"--size 12", "", 2, "--size needs WIDTHxHEIGHT"},
      {"--bogus", "", 2, "unknown option --bogus"},
      {"--at", "", 2, "--at needs a value"},
      {"--scene " + kScene, "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ", 1, "no display"},
      {"--scene nowhere.json --screenshot /dev/null", "", 2, "no scene \"nowhere.json\""},
  };
  // The checks inside don't abort, so one failing case still lets the others run, and each starts
  // with a fresh status.
  for (const Case& c : cases) {
    int status = -1;
    std::string out = RunCommand(c.env + std::string(HORROR_BINARY) + " " + c.args, status);
    EXPECT_EQ(status, c.status) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
  }
}

}  // namespace
