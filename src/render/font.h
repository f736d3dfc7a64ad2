// Text for the interface: TrueType fonts through stb_truetype, glyphs
// rasterised on demand into one atlas texture, UTF-8 layout with word wrap.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {
class Engine;
}

namespace render {

// Decodes UTF-8; a malformed byte becomes U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

struct FontFace;

struct Glyph {
  float u0, v0, u1, v1;  // atlas coordinates, v0 at the glyph's top
  float x0, y0, x1, y1;  // pixel box from the pen on the baseline, y up
  float advance;
  bool valid = false;    // false when the atlas has no room left this frame
};

class FontCache {
 public:
  static constexpr int kAtlasSize = 1024;
  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The face for a content-relative font file, "" for the shipped default.
  // A missing file is logged once and falls back to the default; without
  // any font file the result is null (text is then drawn with the
  // built-in block font, see UiRenderer).
  FontFace* Face(eng::Engine& engine, const std::string& file);
  // True when the face has a real glyph (not the missing-glyph box) for it.
  static bool HasGlyph(const FontFace& face, uint32_t codepoint);
  // Vertical metrics at a pixel size.
  static void Metrics(const FontFace& face, float pixels, float& ascent, float& descent, float& lineGap);
  static float Kern(const FontFace& face, float pixels, uint32_t a, uint32_t b);
  // A glyph's advance at a pixel size (what Get gives, without rasterising).
  static float Advance(const FontFace& face, uint32_t codepoint, int pixels);

  // A text broken into lines as a label draws it: at explicit breaks, then
  // at the last space before a line grows past `width` pixels (a word wider
  // than that stays whole, and overflows). Code points [begin, end).
  struct Line {
    size_t begin, end;
    float width;
  };
  static void WrapLines(const FontFace& face, const std::vector<uint32_t>& cps, int pixels, float width,
                        std::vector<Line>& lines);
  // The glyph at a pixel size, rasterised on first use.
  const Glyph& Get(FontFace& face, uint32_t codepoint, int pixels);

  GLuint texture();
  // Empties the atlas when Get found no room: draw the quads that use it first.
  void ResetAtlas();
  void Release();

 private:
  std::unordered_map<std::string, std::unique_ptr<FontFace>> faces_;
  std::unordered_map<std::string, bool> missingLogged_;
  GLuint texture_ = 0;
  int penX_ = 1, penY_ = 1, rowH_ = 0;
};

}  // namespace render
