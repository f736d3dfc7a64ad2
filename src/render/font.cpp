/*
 * Turns text into measured lines and textured glyphs. DecodeUtf8 yields code points, Face loads
 * and caches a font, the metric functions measure it, and Get rasterises glyphs on demand into one
 * atlas texture. All faces and sizes share that atlas and its pen position, so ResetAtlas has to
 * forget the glyphs of every face at once. Measuring and wrapping never touch the atlas.
 */
#include "render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine.h"
#include "platform/files.h"

namespace render {

// `info` keeps pointers into `bytes`, so the bytes must stay unchanged and alive as long as the
// face is used.
struct FontFace {
  std::string bytes;
  stbtt_fontinfo info{};
  std::unordered_map<uint64_t, Glyph> glyphs;
};

namespace {

const char* kDefaultFont = "fonts/DejaVuSans.ttf";

}  // namespace

// A malformed or cut-off sequence gives U+FFFD and advances one byte, so decoding picks up again
// at the next valid lead byte. For example E2 82 AC builds 0x02, then 0x82, then 0x20AC.
std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra;
    uint32_t cp;
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Checks that the last continuation byte exists before the loop reads any of them. E2 82 at
    // the end of the text fails here and gives two U+FFFD, one per byte.
    bool ok = i + extra < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      ok = (d & 0xC0) == 0x80;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

FontCache::FontCache() = default;
FontCache::~FontCache() = default;

FontFace* FontCache::Face(eng::Engine& engine, const std::string& file) {
  const std::string& name = file.empty() ? std::string(kDefaultFont) : file;
  if (auto it = faces_.find(name); it != faces_.end()) return it->second.get();
  auto face = std::make_unique<FontFace>();
  std::string err;
  std::string path;
  bool ok = engine.files().ContentFile(name, path, err) &&
            eng::Files::ReadText(path, face->bytes, err, eng::file_kinds::kFont) && !face->bytes.empty();
  ok = ok && stbtt_InitFont(&face->info, reinterpret_cast<const unsigned char*>(face->bytes.data()),
                            stbtt_GetFontOffsetForIndex(reinterpret_cast<const unsigned char*>(face->bytes.data()), 0)) != 0;
  if (!ok) {
    FontFace* fallback = nullptr;
    // The default font never falls back to itself, which ends the recursion after one step.
    if (name != kDefaultFont) {
      engine.log().Info("font \"" + name + "\" cannot be read (" + err + "): labels use the default font");
      fallback = Face(engine, "");
    } else {
      engine.log().Info(std::string("default font \"") + kDefaultFont +
                        "\" cannot be read: labels use the built-in block font");
    }
    faces_[name] = nullptr;
    return fallback;
  }
  FontFace* f = face.get();
  faces_[name] = std::move(face);
  return f;
}

// Index 0 is the font's missing-glyph entry.
bool FontCache::HasGlyph(const FontFace& face, uint32_t cp) {
  return stbtt_FindGlyphIndex(&face.info, static_cast<int>(cp)) != 0;
}

// The scale maps the em square to `pixels`, so ascent minus descent need not equal it. Descent is
// normally negative, as it lies below the baseline.
void FontCache::Metrics(const FontFace& face, float pixels, float& ascent, float& descent, float& lineGap) {
  int a, d, g;
  stbtt_GetFontVMetrics(&face.info, &a, &d, &g);
  float s = stbtt_ScaleForMappingEmToPixels(&face.info, pixels);
  ascent = a * s;
  descent = d * s;
  lineGap = g * s;
}

float FontCache::Kern(const FontFace& face, float pixels, uint32_t a, uint32_t b) {
  float s = stbtt_ScaleForMappingEmToPixels(&face.info, pixels);
  return stbtt_GetCodepointKernAdvance(&face.info, static_cast<int>(a), static_cast<int>(b)) * s;
}

// Created on first use, so a GL context must be current. The zero fill keeps linear filtering from
// picking up undefined texels in the gaps between glyphs.
GLuint FontCache::texture() {
  if (!texture_) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    std::vector<unsigned char> zero(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  return texture_;
}

float FontCache::Advance(const FontFace& face, uint32_t cp, int pixels) {
  const float s = stbtt_ScaleForMappingEmToPixels(&face.info, static_cast<float>(pixels));
  int adv = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&face.info, static_cast<int>(cp), &adv, &lsb);
  return static_cast<float>(adv) * s;
}

// Lines are half-open ranges into `cps`, and the space or newline at a break belongs to neither
// line. With every advance 10 and a maximum of 50, "aaa bbb" breaks at the second b into {0, 3,
// 30} and {4, 7, 30}. A word wider than the maximum is not split, and empty text gives one empty
// line.
void FontCache::WrapLines(const FontFace& face, const std::vector<uint32_t>& cps, int pixels, float maxWidth,
                          std::vector<Line>& lines) {
  lines.clear();
  auto advance = [&](uint32_t cp, uint32_t next) {
    return Advance(face, cp, pixels) + (next ? Kern(face, static_cast<float>(pixels), cp, next) : 0.0f);
  };
  size_t start = 0;
  float width = 0;
  size_t lastSpace = std::string::npos;
  float widthAtSpace = 0;
  // Runs one past the end so that the last line is closed by the same branch as a newline.
  for (size_t i = 0; i <= cps.size(); ++i) {
    if (i == cps.size() || cps[i] == '\n') {
      lines.push_back({start, i, width});
      start = i + 1;
      width = 0;
      lastSpace = std::string::npos;
      continue;
    }
    float a = advance(cps[i], i + 1 < cps.size() ? cps[i + 1] : 0);
    if (cps[i] == ' ') {
      lastSpace = i;
      widthAtSpace = width;
    }
    // A space itself never triggers a break and may hang past the width. Requiring the space to
    // lie after `start` prevents an empty line from a leading space.
    if (width + a > maxWidth && lastSpace != std::string::npos && lastSpace > start && cps[i] != ' ') {
      lines.push_back({start, lastSpace, widthAtSpace});
      start = lastSpace + 1;
      width = 0;
      // Re-measures the part of the word already passed, which now opens the new line. `k + 1` is
      // at most `i`, so it stays in range.
      for (size_t k = start; k < i; ++k) width += advance(cps[k], cps[k + 1]);
      lastSpace = std::string::npos;
    }
    width += a;
  }
}

const Glyph& FontCache::Get(FontFace& face, uint32_t cp, int pixels) {
  // The size has to fit the low 9 bits of the key, or it would run into the code point. Code point
  // 65 at 20 pixels gives 65 * 512 + 20 = 33300.
  pixels = std::clamp(pixels, 1, 511);
  const uint64_t key = (static_cast<uint64_t>(cp) << 9) | static_cast<uint64_t>(pixels);
  if (auto it = face.glyphs.find(key); it != face.glyphs.end()) return it->second;
  static const Glyph kNone{};
  float s = stbtt_ScaleForMappingEmToPixels(&face.info, static_cast<float>(pixels));
  int adv = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&face.info, static_cast<int>(cp), &adv, &lsb);
  int x0, y0, x1, y1;
  stbtt_GetCodepointBitmapBox(&face.info, static_cast<int>(cp), s, s, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  Glyph g{};
  g.advance = adv * s;
  g.valid = true;
  // A glyph without a box, such as a space, takes no atlas room but is still cached for its
  // advance.
  if (w > 0 && h > 0) {
    if (w + 2 > kAtlasSize || h + 2 > kAtlasSize) return kNone;
    // Glyphs fill rows from left to right; a new row starts below the tallest glyph of the last
    // one, with a pixel between neighbours against filter bleed.
    if (penX_ + w + 1 > kAtlasSize) {
      penX_ = 1;
      penY_ += rowH_ + 1;
      rowH_ = 0;
    }
    // Nothing is cached on this path, so the same request can succeed after a reset.
    if (penY_ + h + 1 > kAtlasSize) return kNone;  // full: the caller resets the atlas
    std::vector<unsigned char> bitmap(static_cast<size_t>(w) * h);
    stbtt_MakeCodepointBitmap(&face.info, bitmap.data(), w, h, w, s, s, static_cast<int>(cp));
    glBindTexture(GL_TEXTURE_2D, texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, w, h, GL_RED, GL_UNSIGNED_BYTE, bitmap.data());
    const float inv = 1.0f / kAtlasSize;
    g.u0 = penX_ * inv;
    g.v0 = penY_ * inv;
    g.u1 = (penX_ + w) * inv;
    g.v1 = (penY_ + h) * inv;
    g.x0 = static_cast<float>(x0);
    g.x1 = static_cast<float>(x1);
    // A box from -12 to 3 in stb's terms becomes y0 = -3 and y1 = 12, measured upward from the
    // baseline.
    g.y0 = static_cast<float>(-y1);  // stb's boxes grow downward
    g.y1 = static_cast<float>(-y0);
    penX_ += w + 1;
    rowH_ = std::max(rowH_, h);
  }
  return face.glyphs.emplace(key, g).first->second;
}

// References returned by Get and texture coordinates taken from them are invalid after this. The
// texture itself is kept and its space reused.
void FontCache::ResetAtlas() {
  for (auto& [name, f] : faces_)
    if (f) f->glyphs.clear();
  penX_ = penY_ = 1;
  rowH_ = 0;
}

// The loaded faces survive; the next call to texture() makes a new atlas, and the glyphs are
// rasterised into it again.
void FontCache::Release() {
  if (texture_) glDeleteTextures(1, &texture_);
  texture_ = 0;
  ResetAtlas();
}

}  // namespace render
