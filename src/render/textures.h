// Textures loaded from content image files (PNG, JPEG, ...), cached by name.
// A file that is missing or unreadable is logged once and gets the plain white
// texture, so the material shows its colour alone.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace eng {
class Engine;
}

namespace render {

class TextureCache {
 public:
  TextureCache() = default;
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  // GL objects go with Release(), while the context is current; the
  // destructor never touches GL (the context may already be gone).
  ~TextureCache() = default;
  // The 1 × 1 white texture (made on first use; needs a current GL context).
  GLuint White();
  // The texture of a content-relative image file; rows bottom-up, so v = 0 is
  // the image's bottom edge.
  GLuint Get(eng::Engine& engine, const std::string& file);
  void Release();

 private:
  GLuint white_ = 0;
  std::unordered_map<std::string, GLuint> byName_;
};

}  // namespace render
