/*
 * Turns image files into GL textures and keeps one per file name. A first request finds the file,
 * reads and decodes it, flips its rows and uploads it; later requests come straight from the map.
 * Empty names and failures share a single white texture, which the release step must delete only
 * once. Everything here needs a current GL context.
 */
#include "render/textures.h"

#include <cstring>
#include <vector>

#include "platform/engine.h"
#include "render/image_file.h"

namespace render {

namespace {

GLuint Upload(int w, int h, const unsigned char* rgba, bool smooth) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Without mipmaps the filter must be set, since GL's default minifying filter needs them and the
  // texture would count as incomplete.
  if (smooth) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return t;
}

}  // namespace

GLuint TextureCache::White() {
  if (!white_) {
    const unsigned char px[4] = {255, 255, 255, 255};
    white_ = Upload(1, 1, px, false);
  }
  return white_;
}

GLuint TextureCache::Get(eng::Engine& engine, const std::string& file) {
  if (file.empty()) return White();
  if (auto it = byName_.find(file); it != byName_.end()) return it->second;
  std::string path, bytes, err;
  DecodedImage image;
  // The chain stops at the first step that fails, so `err` holds that step's reason.
  bool read = engine.files().ContentFile(file, path, err) &&
              eng::Files::ReadText(path, bytes, err, eng::file_kinds::kTexture) &&
              DecodeImage(bytes, kInterfaceImageLimit, image, err);
  GLuint t = 0;
  if (!read) {
    engine.log().Info("texture \"" + file + "\" cannot be read (" + err + "): drawn without a texture");
    t = White();
  } else {
    // Bottom row first, as GL's texture coordinates expect.
    const int w = image.width, h = image.height;
    std::vector<unsigned char> flipped(static_cast<size_t>(w) * h * 4);
    const size_t row = static_cast<size_t>(w) * 4;
    // With h = 4, image row 0 lands in row 3 and row 3 in row 0.
    for (int y = 0; y < h; ++y) std::memcpy(&flipped[(h - 1 - y) * row], image.rgba.get() + y * row, row);
    t = Upload(w, h, flipped.data(), true);
  }
  byName_[file] = t;  // a failed name keeps the white texture: one log line only
  return t;
}

void TextureCache::Release() {
  // Several names may hold the white texture, so it is skipped here and deleted once below.
  for (auto& [name, t] : byName_)
    if (t != white_) glDeleteTextures(1, &t);
  byName_.clear();
  if (white_) glDeleteTextures(1, &white_);
  white_ = 0;
}

}  // namespace render
