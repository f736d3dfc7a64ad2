/*
 * Keeps the scene's textures as equally sized layers of one GL array texture, so that draws can
 * share a single binding. Layer decodes a file on first request, resamples it to the common size
 * and returns its layer number; layer 0 is plain white and stands for no texture. Uploads fill
 * only the top mipmap level and mark the rest stale, and Bind rebuilds them before use. A GL
 * context must be current for these calls.
 */
#include "render/texture_array.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine.h"
#include "render/image_file.h"

namespace render {

// Bilinear resampling that also flips the image, so output row 0 is the image's bottom row, as GL
// expects. Neighbours wrap round the edges to keep a repeating tile seamless. For h = 2 and size =
// 4, row 0 gives sy = 1.25, which blends 75 % of row 1 with 25 % of row 0.
std::vector<unsigned char> ResampleTile(const unsigned char* rgba, int w, int h, int size) {
  std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    // Output row y (from the bottom) samples image row (h - 1) - ... (rows top-down in the file).
    const float sy = (static_cast<float>(size - 1 - y) + 0.5f) * h / size - 0.5f;
    const int y0 = static_cast<int>(std::floor(sy));
    const float fy = sy - y0;
    // C++'s % keeps the sign of a negative value, and y0 can be -1 at the edge; adding h and
    // reducing again brings it into 0..h-1.
    const int ya = (y0 % h + h) % h, yb = ((y0 + 1) % h + h) % h;
    for (int x = 0; x < size; ++x) {
      const float sx = (x + 0.5f) * w / size - 0.5f;
      const int x0 = static_cast<int>(std::floor(sx));
      const float fx = sx - x0;
      const int xa = (x0 % w + w) % w, xb = ((x0 + 1) % w + w) % w;
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int px, int py) { return static_cast<float>(rgba[(static_cast<size_t>(py) * w + px) * 4 + c]); };
        const float top = at(xa, ya) * (1 - fx) + at(xb, ya) * fx;
        const float bottom = at(xa, yb) * (1 - fx) + at(xb, yb) * fx;
        const float v = top * (1 - fy) + bottom * fy;
        out[(static_cast<size_t>(y) * size + x) * 4 + c] = static_cast<unsigned char>(std::clamp(v + 0.5f, 0.0f, 255.0f));
      }
    }
  }
  return out;
}

void TextureArray::Create() {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
  // Counts the full mipmap chain down to 1 x 1; a size of 8 would give 4 levels.
  int levels = 0;
  for (int s = kSize; s >= 1; s /= 2) ++levels;
  glTexStorage3D(GL_TEXTURE_2D_ARRAY, levels, GL_RGBA8, kSize, kSize, kLayers);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Bilinear within the nearest mipmap: half the texel reads of trilinear, which
  // software rasterisers feel on every pixel, and still no shimmer in the distance.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  std::vector<unsigned char> white(static_cast<size_t>(kSize) * kSize * 4, 255);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, kSize, kSize, 1, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
  mipsStale_ = true;
}

int TextureArray::Layer(eng::Engine& engine, const std::string& file) {
  if (file.empty()) return 0;
  if (auto it = byName_.find(file); it != byName_.end()) return it->second;
  if (!texture_) Create();
  int& layer = byName_[file];  // a failure keeps layer 0: one log line only
  layer = 0;
  // Layer 0 is taken by white, so files get layers 1 to kLayers - 1.
  if (next_ >= kLayers) {
    if (!fullLogged_) engine.log().Info("more than " + std::to_string(kLayers - 1) + " scene textures: \"" + file + "\" and later ones drawn plain");
    fullLogged_ = true;
    return 0;
  }
  std::string path, bytes, error;
  DecodedImage image;
  if (!engine.files().ContentFile(file, path, error) ||
      !eng::Files::ReadText(path, bytes, error, eng::file_kinds::kTexture)) {
    engine.log().Info("texture: " + error + ": drawn without a texture");
    return 0;
  }
  if (!DecodeImage(bytes, kSceneTextureLimit, image, error)) {
    engine.log().Info("texture \"" + file + "\" cannot be read (" + error + "): drawn without a texture");
    return 0;
  }
  std::vector<unsigned char> tile = ResampleTile(image.rgba.get(), image.width, image.height, kSize);
  // Frees the decoded pixels early, as only the tile is needed from here.
  image = DecodedImage{};
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, next_, kSize, kSize, 1, GL_RGBA, GL_UNSIGNED_BYTE, tile.data());
  mipsStale_ = true;
  // The layer number is used up only after the upload, so a failed file costs none.
  layer = next_++;
  return layer;
}

// Rebuilding here rather than in Layer lets several new textures share one mipmap pass.
void TextureArray::Bind() {
  if (!texture_) Create();
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
  if (mipsStale_) {
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    mipsStale_ = false;
  }
}

// Layer numbers handed out earlier no longer hold after this; the next Layer or Bind call creates
// the array afresh.
void TextureArray::Release() {
  if (texture_) glDeleteTextures(1, &texture_);
  texture_ = 0;
  next_ = 1;
  byName_.clear();
  mipsStale_ = fullLogged_ = false;
}

}  // namespace render
