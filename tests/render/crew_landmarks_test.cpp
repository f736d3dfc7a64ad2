// The crew's building at the default brightness, seen from the spawn as a new player first sees
// it: the corridor's floor and the doors on either side show outside the torch's spot, the
// archive's green sign (the objective's next room) reads beside its door, and the far end of the
// corridor stays dark.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <string>

#include "support/run_command.h"

namespace {

using testing_support::RunCommand;

TEST(CrewLandmarks, TheFirstViewShowsTheWayOutsideTheTorchAndTheArchivesSign) {
  std::string png = ::testing::TempDir() + "/crew_first_view.png";
  std::string data = ::testing::TempDir() + "/crew_first_view_data";
  int status = -1;
  std::string out = RunCommand("env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + std::string(HORROR_BINARY) +
                            " --scene 4 --size 480x270 --screenshot " + png + " --at 4 --data-dir " + data,
                        status);
  ASSERT_EQ(status, 0) << out;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  auto at = [&](int x, int y) { return px + (static_cast<size_t>(y) * w + x) * 3; };
  auto luma = [&](int x, int y) {
    const unsigned char* p = at(x, y);
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  };
  // Mean luma over a share of the frame (percent of its width and height).
  auto mean = [&](int x0, int y0, int x1, int y1) {
    double sum = 0;
    int count = 0;
    for (int y = h * y0 / 100; y < h * y1 / 100; ++y)
      for (int x = w * x0 / 100; x < w * x1 / 100; ++x, ++count) sum += luma(x, y);
    return sum / count;
  };
  EXPECT_GE(mean(0, 0, 100, 100), 20.0);
  // The doors on the left and on the right, outside the spot, and the floor between the hands.
  EXPECT_GE(mean(8, 30, 22, 75), 20.0);
  EXPECT_GE(mean(68, 30, 76, 75), 20.0);
  EXPECT_GE(mean(30, 60, 70, 72), 20.0);
  // The archive's sign: a patch of green over the right-hand door.
  int green = 0, dark = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = at(x, y);
      if (x > w / 2 && y < h / 2 && p[1] > 150 && p[0] < 150 && p[2] < 150) ++green;
      dark += luma(x, y) < 16;
    }
  EXPECT_GT(green, 200);
  // Not a lit house: a part of the view stays near black.
  EXPECT_GT(static_cast<double>(dark) / (w * h), 0.08);
  stbi_image_free(px);
}

}  // namespace
