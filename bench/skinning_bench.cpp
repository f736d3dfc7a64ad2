// The skinning cost of one figure per frame on the CPU: a figure of 8 000
// vertices in 4 parts on 20 bones, four weights a vertex, its bones' matrices
// and every vertex each frame. Target: at most 0.5 ms a figure and no heap
// allocation per frame once warm (allocs_per_frame).
#include <benchmark/benchmark.h>

#include "support/alloc_counter.h"

#include <cmath>
#include <random>
#include <vector>

#include "platform/model_file.h"
#include "platform/skinned_mesh.h"

namespace {

constexpr int kBones = 20, kParts = 4, kPartVertices = 2000;

eng::ModelData Figure() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  eng::ModelData m;
  m.materials.resize(1);
  for (int b = 0; b < kBones; ++b)
    m.bones.push_back({"bone" + std::to_string(b), {0, 0.09f * static_cast<float>(b), 0}, eng::Quat::Identity()});
  for (int p = 0; p < kParts; ++p) {
    eng::ModelPart& part = m.parts.emplace_back();
    for (int v = 0; v < kPartVertices; ++v) {
      eng::ModelVertex mv{{0.3f * u(rng), 0.9f + 0.9f * u(rng), 0.3f * u(rng)}, {0, 0, -1}, {0, 0}};
      part.vertices.push_back(mv);
      eng::SkinWeights w;
      for (int k = 0; k < 4; ++k) {
        w.bone[k] = static_cast<uint8_t>((v + k * 3) % kBones);
        w.weight[k] = 0.25f;
      }
      part.weights.push_back(w);
    }
  }
  return m;
}

void BM_SkinOneFigure(benchmark::State& state) {
  const eng::ModelData figure = Figure();
  std::vector<eng::Affine> world(kBones), bones;
  std::vector<eng::ModelVertex> out;
  const eng::Affine figurePose = eng::Affine::Pose({3, 0, 1}, eng::Quat::AngleAxis(30, {0, 1, 0}));
  long long frames = 0, allocs = 0;
  for (auto _ : state) {
    const long long before = bench::Allocations();
    const float angle = 10 * std::sin(static_cast<float>(frames) * 0.1f);
    for (int b = 0; b < kBones; ++b)
      world[b] = figurePose * eng::Affine::Pose(figure.bones[b].bindPosition, eng::Quat::AngleAxis(angle, {0, 0, 1}));
    eng::BoneMatrices(figure, figurePose, world, bones);
    for (const eng::ModelPart& part : figure.parts) {
      eng::SkinVertices(part, bones, out);
      benchmark::DoNotOptimize(out.data());
    }
    if (frames > 0) allocs += bench::Allocations() - before;
    ++frames;
  }
  state.counters["vertices"] = kParts * kPartVertices;
  state.counters["allocs_per_frame"] = frames > 1 ? static_cast<double>(allocs) / static_cast<double>(frames - 1) : 0;
}
BENCHMARK(BM_SkinOneFigure)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
