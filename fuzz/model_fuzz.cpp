// Fuzzes the model file reader: any bytes must give a model within the
// documented limits (its skin too) or an error, never a crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/model_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::ModelData model;
  std::string error;
  const bool ok = eng::ParseModel(std::string_view(reinterpret_cast<const char*>(data), size), model, error);
  if (ok != error.empty()) std::abort();  // an error exactly when it fails
  if (!ok && (!model.parts.empty() || !model.materials.empty())) std::abort();
  for (const eng::ModelPart& part : model.parts) {
    if (part.material >= model.materials.size()) std::abort();
    for (uint16_t i : part.indices)
      if (i >= part.vertices.size()) std::abort();
    // A skin weighs every vertex, each weight on a bone the model has.
    if (!part.weights.empty() && (model.bones.empty() || part.weights.size() != part.vertices.size())) std::abort();
    for (const eng::SkinWeights& w : part.weights)
      for (int k = 0; k < 4; ++k)
        if (w.weight[k] > 0 && w.bone[k] >= model.bones.size()) std::abort();
  }
  if (model.bones.size() > eng::ModelLimits::kMaxBones) std::abort();
  return 0;
}
