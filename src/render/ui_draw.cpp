/*
 * Walks the canvases of a scene and turns their images, sliders and labels into coloured, textured
 * triangles in screen pixels, y upward. The draw methods first choose a texture and shader mode
 * with Use, then append vertices; a change of either sends the pending batch to GL, so painting
 * order is kept while neighbours with the same state share a draw call. Render sets the GL state,
 * starts the batch and flushes what is left at the end. Init must have succeeded before Render,
 * and both need the current context.
 */
#include "render/ui_draw.h"

#include <stb_easy_font.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/engine.h"
#include "platform/scene.h"

namespace render {

using eng::Color;
using eng::Rect;
using eng::Vec2;

namespace {

// GLSL ES wants #version on the very first line, so the raw string opens directly before it.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// In text mode the texture's red channel is coverage and scales only the alpha; otherwise the
// texel multiplies the vertex colour, so a white texture leaves that colour as it is.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uText;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUv);
  fragColor = uText == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

Color Times(Color c, float k, float alpha) { return {c.r * k, c.g * k, c.b * k, c.a * alpha}; }

}  // namespace

const char* UiVertexSource() { return kVertex; }
const char* UiFragmentSource() { return kFragment; }

// The vertex array records the attribute layout and its buffer once, so Render only has to bind
// it. On failure `error` comes from BuildProgram and no buffers are made.
bool UiRenderer::Init(std::string& error) {
  program_ = BuildProgram(kVertex, kFragment, error);
  if (!program_) return false;
  uProj_ = glGetUniformLocation(program_, "uProj");
  uTex_ = glGetUniformLocation(program_, "uTex");
  uText_ = glGetUniformLocation(program_, "uText");
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  // The locations match those in the vertex shader. A vertex is 8 floats, 32 bytes: position at
  // byte 0, texture coordinates at 8, colour at 16. A change to V must be matched here.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, r)));
  glBindVertexArray(0);
  return true;
}

// Needs the GL context still current. The names are zeroed, so a second call deletes nothing.
void UiRenderer::Release() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
  vbo_ = vao_ = program_ = 0;
}

// Queued vertices belong to the old texture and mode, so they are drawn before either changes.
// Call this before adding geometry, and after any texture lookup that supplies its argument.
void UiRenderer::Use(GLuint texture, bool text) {
  if (texture == texture_ && text == text_) return;
  Flush();
  texture_ = texture;
  text_ = text;
}

void UiRenderer::Flush() {
  if (verts_.empty()) return;
  // Bound at each flush, because an upload in the texture cache during the walk leaves its own
  // texture bound.
  glBindTexture(GL_TEXTURE_2D, texture_);
  glUniform1i(uText_, text_ ? 1 : 0);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(V)), verts_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size()));
  if (stats_) ++stats_->drawCalls;
  // Clearing keeps the vector's capacity, so later batches seldom allocate.
  verts_.clear();
}

// Corners run a (x0, y0), b, d, e around the rectangle, and the two triangles share the diagonal
// a–d. v0 belongs to the bottom edge and v1 to the top.
void UiRenderer::Quad(const Rect& r, float u0, float v0, float u1, float v1, const Color& c) {
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  V a{x0, y0, u0, v0, c.r, c.g, c.b, c.a}, b{x1, y0, u1, v0, c.r, c.g, c.b, c.a};
  V d{x1, y1, u1, v1, c.r, c.g, c.b, c.a}, e{x0, y1, u0, v1, c.r, c.g, c.b, c.a};
  verts_.insert(verts_.end(), {a, b, d, a, d, e});
}

// All three corners sample the texture's centre, so over the white texture the triangle shows just
// `k`.
void UiRenderer::Tri(Vec2 a, Vec2 b, Vec2 c, const Color& k) {
  verts_.push_back({a.x, a.y, 0.5f, 0.5f, k.r, k.g, k.b, k.a});
  verts_.push_back({b.x, b.y, 0.5f, 0.5f, k.r, k.g, k.b, k.a});
  verts_.push_back({c.x, c.y, 0.5f, 0.5f, k.r, k.g, k.b, k.a});
}

void UiRenderer::Render(eng::Engine& engine, int width, int height, FrameStats& stats) {
  eng::Scene* scene = engine.scene();
  if (!scene || width <= 0 || height <= 0) return;
  canvases_.clear();
  for (eng::Component* c : scene->components()) {
    auto* cv = dynamic_cast<eng::Canvas*>(c);
    if (!cv || !cv->isActiveAndEnabled()) continue;
    // A canvas with another canvas anywhere above it is left out of the list; DrawTree reaches it
    // through its parents, and listing it too would draw it twice.
    bool nested = false;  // drawn with the canvas it sits in
    for (eng::GameObject* p = cv->gameObject().parent(); p; p = p->parent())
      if (p->GetComponent<eng::Canvas>()) nested = true;
    if (!nested) canvases_.push_back(cv);
  }
  if (canvases_.empty()) return;
  // Stable, so canvases of equal sortOrder keep the order of the scene's component list.
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](eng::Canvas* a, eng::Canvas* b) { return a->sortOrder < b->sortOrder; });

  stats_ = &stats;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour blends by source alpha, but alpha itself uses a factor of one so that coverage adds up:
  // 0.5 drawn over 0 gives 0.5, where the colour factors would give 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  Mat4 proj = Mat4::Ortho(0, static_cast<float>(width), 0, static_cast<float>(height));
  glUniformMatrix4fv(uProj_, 1, GL_FALSE, proj.m);
  glUniform1i(uTex_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  // A known starting state for Use. The last Render ended with a flush, so no old vertices are
  // waiting.
  texture_ = textures_.White();
  text_ = false;
  const auto* ui = scene->GetSystem<eng::UiSystem>();
  focused_ = ui ? ui->focused() : nullptr;
  for (eng::Canvas* cv : canvases_) DrawTree(engine, cv->gameObject());
  // The last batch has no later state change to push it out.
  Flush();
  glBindVertexArray(0);
  // Blending is switched off again, but depth testing and face culling stay off; later 3D drawing
  // has to enable what it needs.
  glDisable(GL_BLEND);
  stats_ = nullptr;
}

// Draws the object's own components, then its children, then the focus frame, so each later step
// covers the earlier ones. An inactive or dying object hides its whole subtree, while one without
// a usable rectangle still has its children drawn.
void UiRenderer::DrawTree(eng::Engine& engine, eng::GameObject& o) {
  if (!o.activeInHierarchy() || o.destroying()) return;
  auto* rect = o.GetComponent<eng::UIRect>();
  Rect r;
  if (rect && rect->ScreenRect(r)) {
    const eng::Slider* slider = nullptr;
    for (const auto& c : o.components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* img = dynamic_cast<eng::Image*>(c.get())) {
        eng::Canvas* cv = rect->canvas();
        DrawImage(engine, *img, r, cv ? cv->ScaleFactor() : 1.0f);
      } else if (auto* label = dynamic_cast<eng::Label*>(c.get())) {
        eng::Canvas* cv = rect->canvas();
        DrawLabel(engine, *label, r, cv ? cv->ScaleFactor() : 1.0f);
      } else if (auto* s = dynamic_cast<eng::Slider*>(c.get())) {
        slider = s;
      }
    }
    // A slider shows its value over whatever else its object draws (an image is its backdrop).
    if (slider) DrawSlider(*slider, r);
  }
  // The labels on a button that cannot be pressed are greyed with it.
  const auto* button = o.GetComponent<eng::Button>();
  // Only the outermost disabled button sets and clears the flag. Without the `!dimming_` test a
  // disabled button inside another would clear it early, and the labels after it would be drawn
  // bright.
  const bool dims = button && !button->interactable && !dimming_;
  if (dims) dimming_ = true;
  eng::ForChildrenInDrawOrder(o, [&](eng::GameObject& child) { DrawTree(engine, child); });
  if (dims) dimming_ = false;
  if (&o == focused_ && rect && rect->ScreenRect(r)) {
    eng::Canvas* cv = rect->canvas();
    DrawFocus(r, cv ? cv->ScaleFactor() : 1.0f);
  }
}

// The focus of the keyboard and the pad: a bright frame just outside the control, over its labels.
void UiRenderer::DrawFocus(const Rect& r, float scale) {
  // At scale 1 the frame is 5 pixels thick with a gap of 3, reaching 8 pixels beyond the control.
  // At 0.4 the minimums apply: 3 and 2.
  const float w = std::max(3.0f, std::round(5 * scale)), gap = std::max(2.0f, std::round(3 * scale));
  const Rect o{r.x - gap - w, r.y - gap - w, r.width + 2 * (gap + w), r.height + 2 * (gap + w)};
  const Color c{0.98f, 0.86f, 0.52f, 1};
  Use(textures_.White(), false);
  Quad({o.x, o.y, o.width, w}, 0, 0, 1, 1, c);
  Quad({o.x, o.y + o.height - w, o.width, w}, 0, 0, 1, 1, c);
  // The side bars start above the bottom bar and are 2 * w shorter than the frame, so the corners
  // are covered once.
  Quad({o.x, o.y + w, w, o.height - 2 * w}, 0, 0, 1, 1, c);
  Quad({o.x + o.width - w, o.y + w, w, o.height - 2 * w}, 0, 0, 1, 1, c);
}

void UiRenderer::DrawImage(eng::Engine& engine, const eng::Image& img, const Rect& r, float scale) {
  Color c = img.color;
  Color outline = img.outlineColor;
  // A button that cannot be pressed shows greyed out.
  if (auto* b = img.gameObject().GetComponent<eng::Button>(); b && !b->interactable) {
    c = Times(c, 0.6f, 0.5f);
    outline = Times(outline, 0.6f, 0.5f);
  }
  // Comes before the alpha test below, since an ellipse with a transparent fill may still have a
  // visible ring.
  if (img.shape == 1) {
    DrawEllipse(r, c, outline, img.outlineWidth * scale);
    return;
  }
  if (c.a <= 0) return;
  float fill = eng::Clamp01(img.fillAmount);
  if (fill <= 0) return;
  Use(textures_.Get(engine, img.sprite), false);
  if (img.fillMethod == 2 && fill < 1) {
    // Radial: clockwise from the top, as a fan clipped to the rectangle.
    Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    float hw = r.width / 2, hh = r.height / 2;
    // Follows a ray from the centre until it meets the nearer side. In a 100 × 50 rectangle, angle
    // 0 gives t = 25 (middle of the top edge) and a quarter turn gives t = 50 (middle of the right
    // edge). The 1e30 stands in for a division by almost zero when the ray runs parallel to a
    // side.
    auto edge = [&](float a) {
      Vec2 d{std::sin(a), std::cos(a)};
      float t = std::min(std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f,
                         std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f);
      return centre + d * t;
    };
    // The number of triangles follows the angle: fill 0.25 takes 16 over a quarter turn, and a
    // tiny fill still takes 2.
    const int steps = std::max(2, static_cast<int>(64 * fill));
    const float total = fill * 2 * eng::kPi;
    for (int i = 0; i < steps; ++i) Tri(centre, edge(total * i / steps), edge(total * (i + 1) / steps), c);
    return;
  }
  Rect q = r;
  float u1 = 1, v1 = 1;
  // Method 1 grows from the bottom, the rest from the left. The texture coordinate shrinks with
  // the size, so the sprite is cropped, not squeezed: fill 0.25 of a 200-pixel width draws 50
  // pixels with u up to 0.25. A full radial image also arrives here and draws whole.
  if (img.fillMethod == 1) {
    q.height *= fill;
    v1 = fill;
  } else {
    q.width *= fill;
    u1 = fill;
  }
  Quad(q, 0, 0, u1, v1, c);
}

// A disc (or ellipse) inscribed in the rectangle, with an optional ring inside its edge.
void UiRenderer::DrawEllipse(const Rect& r, const Color& fill, const Color& outline, float outlineWidth) {
  if (r.width <= 0 || r.height <= 0) return;
  Use(textures_.White(), false);
  const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  const float rx = r.width / 2, ry = r.height / 2;
  constexpr int kSteps = 48;
  // Point i of 48 around the ellipse, moved inward by `inset`; the clamp at zero keeps it from
  // crossing the centre.
  auto at = [&](int i, float inset) {
    const float a = 2 * eng::kPi * static_cast<float>(i) / kSteps;
    return Vec2{centre.x + std::cos(a) * std::max(0.0f, rx - inset), centre.y + std::sin(a) * std::max(0.0f, ry - inset)};
  };
  // A ring wider than the smaller radius is cut to it.
  const float w = std::min(outlineWidth, std::min(rx, ry));
  const bool ring = outline.a > 0 && w > 0;
  // With a ring, the fill stops at the ring's inner edge, so a translucent ring does not blend
  // over it.
  if (fill.a > 0)
    for (int i = 0; i < kSteps; ++i) Tri(centre, at(i, ring ? w : 0), at(i + 1, ring ? w : 0), fill);
  if (ring)
    for (int i = 0; i < kSteps; ++i) {
      // Each segment of the ring is a four-sided strip between the outer and inner edge, split
      // into two triangles.
      Tri(at(i, 0), at(i + 1, 0), at(i + 1, w), outline);
      Tri(at(i, 0), at(i + 1, w), at(i, w), outline);
    }
}

void UiRenderer::DrawSlider(const eng::Slider& s, const Rect& r) {
  if (r.width <= 0 || r.height <= 0) return;
  float k = s.interactable ? 1.0f : 0.5f;
  float n = eng::Clamp01(s.normalizedValue());
  // For a height of 20 the bar is 6 high and starts 7 above the bottom, and the square handle is
  // 18.
  float barH = std::max(4.0f, r.height * 0.3f);
  Rect bar{r.x, r.y + (r.height - barH) / 2, r.width, barH};
  Use(textures_.White(), false);
  Quad(bar, 0, 0, 1, 1, {0.12f, 0.12f, 0.12f, 0.9f * k});
  Quad({bar.x, bar.y, bar.width * n, bar.height}, 0, 0, 1, 1, {0.6f * k, 0.08f * k, 0.08f * k, 0.95f});
  float hs = r.height * 0.9f;
  // The handle is centred on the value, so at 0 or 1 half of it sticks out past the rectangle's
  // end.
  Quad({r.x + r.width * n - hs / 2, r.y + (r.height - hs) / 2, hs, hs}, 0, 0, 1, 1, {0.85f * k, 0.85f * k, 0.8f * k, 1});
}

// Lays out code points, not bytes: the text is decoded, wrapped into index ranges, then placed
// glyph by glyph along each baseline.
void UiRenderer::DrawLabel(eng::Engine& engine, const eng::Label& label, const Rect& r, float scale) {
  const std::string& text = label.text();
  if (text.empty() || label.color.a <= 0) return;
  const Color colour = dimming_ ? Times(label.color, 0.6f, 0.5f) : label.color;
  const float px = std::max(1.0f, label.fontSize * scale);
  FontFace* face = fonts_.Face(engine, label.font);
  if (!face) {
    DrawBlockText(label, r, px);
    return;
  }
  // Glyphs are fetched at a whole pixel size, and the metrics and kerning use the same size so
  // that spacing matches them.
  const int pixels = std::max(1, static_cast<int>(std::lround(px)));
  float ascent, descent, gap;
  FontCache::Metrics(*face, static_cast<float>(pixels), ascent, descent, gap);
  const float lineH = ascent - descent + gap;
  std::vector<uint32_t> cps = DecodeUtf8(text);

  // Lines: explicit breaks, then word wrap at the rectangle's width.
  using Line = FontCache::Line;
  std::vector<Line> lines;
  FontCache::WrapLines(*face, cps, pixels, r.width, lines);
  // Centred vertically when it fits, else from the top so the start shows.
  const float blockH = lineH * static_cast<float>(lines.size());
  // `top` is the upper edge of the text block. A block of 40 in a rectangle of 100 starts at r.y +
  // 70 and ends at r.y + 30.
  float top = blockH <= r.height && label.verticalAlignment != 1 ? r.y + (r.height + blockH) / 2 : r.y + r.height;
  Use(fonts_.texture(), true);
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    float x = r.x;
    if (label.alignment == 1) x = r.x + (r.width - line.width) / 2;
    else if (label.alignment == 2) x = r.x + r.width - line.width;
    // Each line starts on a whole pixel, as does its baseline.
    x = std::round(x);
    const float baseline = std::round(top - ascent - lineH * static_cast<float>(li));
    for (size_t i = line.begin; i < line.end; ++i) {
      const Glyph* g = &fonts_.Get(*face, cps[i], pixels);
      if (!g->valid) {  // the atlas is full: draw what uses it, then start it afresh
        Flush();
        fonts_.ResetAtlas();
        // Looked up again, since the reset may have made the earlier pointer stale.
        g = &fonts_.Get(*face, cps[i], pixels);
      }
      // A glyph that is still invalid or has no width draws nothing, but the pen moves on below,
      // so the rest of the line keeps its place.
      if (g->valid && g->x1 > g->x0) {
        Rect q{x + g->x0, baseline + g->y0, g->x1 - g->x0, g->y1 - g->y0};
        // The atlas stores rows top-down: the quad's bottom takes v1.
        Quad(q, g->u0, g->v1, g->u1, g->v0, colour);
      }
      // Kerning needs a following glyph on the same line; the last one adds its advance alone.
      x += g->advance + (i + 1 < line.end ? FontCache::Kern(*face, static_cast<float>(pixels), cps[i], cps[i + 1]) : 0);
    }
  }
}

// Last resort when no font file can be read: stb's block font (ASCII only).
void UiRenderer::DrawBlockText(const eng::Label& label, const Rect& r, float pixels) {
  std::string ascii;
  // Each code point beyond ASCII becomes a single '?', however many bytes it had in UTF-8.
  for (uint32_t cp : DecodeUtf8(label.text())) ascii.push_back(cp < 128 ? static_cast<char>(cp) : '?');
  // A label of 24 pixels gives k = 2.
  const float k = pixels / 12.0f;  // the block font is about 12 pixels tall
  const float w = static_cast<float>(stb_easy_font_width(ascii.data())) * k;
  const float h = static_cast<float>(stb_easy_font_height(ascii.data())) * k;
  float ox = label.alignment == 1 ? r.x + (r.width - w) / 2 : label.alignment == 2 ? r.x + r.width - w : r.x;
  float oy = r.y + (r.height + h) / 2;
  // stb writes 64 bytes per quad (4 vertices of 16) and stops when the buffer is full.
  std::vector<char> buffer(ascii.size() * 300 + 64);
  unsigned char col[4] = {255, 255, 255, 255};
  int quads = stb_easy_font_print(0, 0, ascii.data(), col, buffer.data(), static_cast<int>(buffer.size()));
  Use(textures_.White(), false);
  for (int q = 0; q < quads; ++q) {
    const auto* v = reinterpret_cast<const float*>(buffer.data() + q * 64);
    // Vertices are x, y, z and four colour bytes; y grows downward.
    float x0 = v[0], y0 = v[1], x1 = v[8], y1 = v[9];
    // `oy` is the block's top edge. Subtracting the larger y1 finds the quad's bottom in y-up
    // coordinates.
    Quad({ox + x0 * k, oy - y1 * k, (x1 - x0) * k, (y1 - y0) * k}, 0, 0, 1, 1, label.color);
  }
}

}  // namespace render
