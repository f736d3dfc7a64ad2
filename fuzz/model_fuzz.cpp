// Fuzzes the model file reader: any bytes must give a model within the
// documented limits or an error, never a crash, a hang or a huge allocation.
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
  }
  return 0;
}
