// Frames checked against committed reference pictures (PNG). With
// HORROR_UPDATE_SHOTS=1 the frame is written as the new reference instead,
// after a change meant to alter the picture; on a mismatch the frame is
// written next to the build's output (HORROR_SHOT_OUTPUT_DIR) for a look.
#pragma once

#include <string>
#include <vector>

namespace testrender {

struct Tolerance {
  int block = 1;         // compared in block × block squares of pixels (their mean per channel)
  int levels = 4;        // a square is off when a channel differs by more than this (of 255)
  double maxOff = 0.01;  // the share of squares that may be off
  double maxMean = 1;    // the largest mean difference (levels, the worst channel of each square)
};

struct Difference {
  double mean = 0;     // mean over the squares of their worst channel's difference
  double offShare = 0;  // share of squares off by more than the tolerance's levels
};

// `a` and `b`: w × h RGBA pixels, the same layout.
Difference Compare(const unsigned char* a, const unsigned char* b, int w, int h, const Tolerance& t);

// Checks `pixels` (as the window reads them) against `reference` (or writes
// it, see above); a failure names the difference and where the frame went.
void CheckReference(const std::string& reference, const std::string& name, int w, int h,
                    const std::vector<unsigned char>& pixels, const Tolerance& t);

}  // namespace testrender
