// Image files (PNG and JPEG, nothing else), decoded to RGBA. Each use has a pixel limit that the file's header is checked against
// before anything is decoded, so a small file that claims a huge picture
// costs no memory: the only image reader the game has.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace render {

struct ImageLimit {
  const char* kind;   // as log lines name it
  int maxSide;        // pixels, either way
  int64_t maxPixels;  // width times height
};
// Images on the interface (Image and Panel sprites): drawn as they are.
inline constexpr ImageLimit kInterfaceImageLimit{"interface image", 4096, int64_t{4096} * 4096};
// Scene textures (meshes and models): resampled to one tile of the array.
inline constexpr ImageLimit kSceneTextureLimit{"texture", 8192, int64_t{4096} * 4096};

struct DecodedImage {
  int width = 0, height = 0;
  // width * height * 4 bytes, rows top-down; null when nothing was decoded.
  std::unique_ptr<unsigned char, void (*)(void*)> rgba{nullptr, nullptr};
};

// Decodes `bytes` when its header names a picture within `limit`; otherwise
// false with `why` saying what is wrong ("16384 x 16384 pixels, beyond the
// interface image limit (4096 a side, 16777216 pixels in all)", or the
// decoder's reason).
bool DecodeImage(std::string_view bytes, const ImageLimit& limit, DecodedImage& out, std::string& why);

}  // namespace render
