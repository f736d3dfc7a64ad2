// The scene's textures in one array texture of 256 × 256 layers, so that static
// meshes of any number of materials merge into the same batches (a vertex
// names its layer). Layer 0 is plain white. Images of another size are
// resampled; a file that cannot be read is logged once and gets layer 0.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace eng {
class Engine;
}

namespace render {

class TextureArray {
 public:
  static constexpr int kSize = 256;
  static constexpr int kLayers = 64;

  TextureArray() = default;
  TextureArray(const TextureArray&) = delete;
  TextureArray& operator=(const TextureArray&) = delete;
  // The layer of a content-relative image file (0 for "" and for failures).
  // Needs a current GL context; uploads on first use.
  int Layer(eng::Engine& engine, const std::string& file);
  // Binds the array to the active texture unit, its mipmaps brought up to date.
  void Bind();
  void Release();
  int used() const { return next_; }

 private:
  void Create();
  GLuint texture_ = 0;
  int next_ = 1;
  bool mipsStale_ = false;
  bool fullLogged_ = false;
  std::unordered_map<std::string, int> byName_;
};

// Resamples an RGBA image to `size` × `size` (bilinear, wrapping like a tile)
// and turns it so that its bottom row comes first. Plain CPU code.
std::vector<unsigned char> ResampleTile(const unsigned char* rgba, int w, int h, int size);

}  // namespace render
