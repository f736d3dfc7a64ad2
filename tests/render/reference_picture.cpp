/*
 * Turns two RGBA frames into two numbers, a mean difference and a share of blocks that are off,
 * and passes or fails a test on them. The check either writes the frame as the reference and
 * stops, or loads the reference, compares it and saves the frame only on a mismatch.
 */
#include "render/reference_picture.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "render/window.h"

namespace testrender {

Difference Compare(const unsigned char* a, const unsigned char* b, int w, int h, const Tolerance& t) {
  const int k = std::max(1, t.block);
  long squares = 0, off = 0;
  double total = 0;
  // Only whole blocks count: with k = 4 and w = 10, the last two columns are skipped.
  for (int by = 0; by + k <= h; by += k)
    for (int bx = 0; bx + k <= w; bx += k) {
      int worst = 0;
      // Alpha is left out.
      for (int c = 0; c < 3; ++c) {
        int sa = 0, sb = 0;
        for (int y = by; y < by + k; ++y)
          for (int x = bx; x < bx + k; ++x) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4 + c;
            sa += a[i];
            sb += b[i];
          }
        // Summing before taking the difference lets opposite errors within a block cancel. The
        // division truncates: for k = 4, sums 79 apart give 4, which still passes levels = 4,
        // while 80 gives 5.
        worst = std::max(worst, std::abs(sa - sb) / (k * k));
      }
      total += worst;
      off += worst > t.levels;
      ++squares;
    }
  if (squares == 0) return {};
  return {total / static_cast<double>(squares), static_cast<double>(off) / static_cast<double>(squares)};
}

void CheckReference(const std::string& reference, const std::string& name, int w, int h,
                    const std::vector<unsigned char>& pixels, const Tolerance& t) {
  std::string err;
  // Any value counts, even "0", since only the variable's presence is tested.
  if (std::getenv("HORROR_UPDATE_SHOTS")) {
    std::filesystem::create_directories(std::filesystem::path(reference).parent_path());
    EXPECT_TRUE(render::WritePng(reference, w, h, pixels, err)) << err;
    return;
  }
  int rw = 0, rh = 0, n = 0;
  // Asking for 4 channels gives the RGBA layout Compare indexes, whatever the PNG holds.
  unsigned char* expected = stbi_load(reference.c_str(), &rw, &rh, &n, 4);
  if (!expected) {
    ADD_FAILURE() << reference << " is missing: run with HORROR_UPDATE_SHOTS=1 to make it";
    return;
  }
  const bool sameSize = rw == w && rh == h;
  // Compare takes one size for both buffers, so another size must not reach it.
  const Difference d = sameSize ? Compare(pixels.data(), expected, w, h, t) : Difference{255, 1};
  stbi_image_free(expected);
  if (sameSize && d.offShare <= t.maxOff && d.mean <= t.maxMean) return;
  const std::string dir = HORROR_SHOT_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  const std::string got = dir + "/" + name + "_actual.png";
  render::WritePng(got, w, h, pixels, err);
  ADD_FAILURE() << name << ": " << (sameSize ? "" : "the reference is another size; ") << d.offShare * 100
                << " % of the " << t.block << " x " << t.block << " squares differ by more than " << t.levels
                << " levels (at most " << t.maxOff * 100 << " %), mean difference " << d.mean << " (at most "
                << t.maxMean << "); the frame is in " << got;
}

}  // namespace testrender
