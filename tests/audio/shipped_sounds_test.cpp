// The shipped sound files: each one credited in CREDITS.md's "Sounds" section (and each credited
// one shipped), each at 44.1 kHz, and each at the level its kind of sound is made to.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kContent = std::string(HORROR_SOURCE_DIR) + "/content";

// The first cell of each row of the tables under `heading` (up to the next "## ").
std::set<std::string> CreditedNames(const std::string& heading) {
  std::ifstream in(kContent + "/CREDITS.md");
  std::set<std::string> out;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) inside = line == "## " + heading;
    if (!inside || line.size() < 2 || line[0] != '|' || line.find("---") != std::string::npos) continue;
    size_t bar = line.find('|', 1);
    std::string cell = line.substr(1, bar - 1);
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    if (cell != "game name") out.insert(cell);
  }
  return out;
}

std::set<std::string> Shipped(const std::string& dir) {
  std::set<std::string> out;
  if (!fs::exists(kContent + "/" + dir)) return out;
  for (const auto& e : fs::directory_iterator(kContent + "/" + dir)) out.insert(e.path().filename().string());
  return out;
}

// (A rendered score may live among the sounds, as the grave's choir does: a file is credited
// under either heading.)
TEST(ShippedSounds, EveryFileIsCreditedAndEveryCreditShipped) {
  std::set<std::string> files = Shipped("sounds"), credited = CreditedNames("Sounds");
  for (const auto& f : Shipped("music")) files.insert(f);
  for (const auto& f : CreditedNames("Music")) credited.insert(f);
  for (const auto& f : files) EXPECT_TRUE(credited.count(f)) << f << " is shipped but not credited";
  for (const auto& f : credited) EXPECT_TRUE(files.count(f)) << f << " is credited but not shipped";
  EXPECT_FALSE(Shipped("sounds").empty());
  EXPECT_FALSE(Shipped("music").empty());
}

struct Level {
  int rate = 0;
  double peakDb = -200, rmsDb = -200, seconds = 0;
};

Level Measure(const std::string& path) {
  Level l;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return l;
  std::vector<float> pcm(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(f, pcm.data(), info.frames);
  sf_close(f);
  double peak = 0, sum = 0;
  for (float x : pcm) {
    peak = std::max(peak, static_cast<double>(std::fabs(x)));
    sum += static_cast<double>(x) * x;
  }
  l.rate = info.samplerate;
  l.seconds = static_cast<double>(info.frames) / info.samplerate;
  l.peakDb = 20 * std::log10(std::max(peak, 1e-10));
  l.rmsDb = 10 * std::log10(std::max(sum / std::max<size_t>(pcm.size(), 1), 1e-20));
  return l;
}

// A sound's kind by its name, and the band its peak (or, for a bed, its RMS) must lie in.
struct Kind {
  const char* name;
  bool byRms;
  double lo, hi;
};
const Kind* KindOf(const std::string& file) {
  static const Kind kSteps{"steps", false, -7, -5}, kThreats{"threats", false, -2, -0.5},
      kBeds{"ambience", true, -19, -15}, kWorld{"world", false, -13, -3}, kChase{"chase", true, -17, -14},
      kMusic{"music", true, -21, -19};
  static const std::map<std::string, const Kind*> kByPrefix = {
      {"step", &kSteps},          {"stalker_step", &kSteps}, {"scream", &kThreats},   {"catch", &kThreats},
      {"hit", &kThreats},         {"chainsaw_", &kThreats},  {"ambient_hospital", &kBeds}, {"ambient_woods", &kBeds},
      {"ambient_house", &kBeds},  {"ambient_prison", &kBeds}, {"door_", &kWorld},     {"unlock", &kWorld},
      {"key_pickup", &kWorld},    {"paper", &kWorld},        {"dig", &kWorld},        {"chase", &kChase},
      {"ending_", &kMusic},       {"heaven", &kMusic}};
  const Kind* best = nullptr;
  size_t bestLen = 0;
  for (const auto& [prefix, kind] : kByPrefix)
    if (file.rfind(prefix, 0) == 0 && prefix.size() > bestLen) best = kind, bestLen = prefix.size();
  return best;
}

TEST(ShippedSounds, AreAt44kHzAndLevelledByKind) {
  int checked = 0;
  for (const char* dir : {"sounds", "music"}) {
    for (const auto& f : Shipped(dir)) {
      SCOPED_TRACE(f);
      Level l = Measure(kContent + "/" + dir + "/" + f);
      EXPECT_EQ(l.rate, 44100);
      EXPECT_LT(l.peakDb, -0.5) << "a shipped sound clips";
      const Kind* k = KindOf(f);
      if (!k) continue;
      ++checked;
      double v = k->byRms ? l.rmsDb : l.peakDb;
      EXPECT_GE(v, k->lo) << k->name << (k->byRms ? " RMS" : " peak");
      EXPECT_LE(v, k->hi) << k->name << (k->byRms ? " RMS" : " peak");
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
