// Image files: the pixel limit is read from the header before any decoding,
// by the one reader both the interface images and the scene textures use,
// and a refused file is logged with its reason.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "render/image_file.h"
#include "render/texture_array.h"
#include "render/textures.h"
#include "render/window.h"
#include "support/scratch_dir.h"

namespace {

void Append(std::vector<unsigned char>& out, void* data, int size) {
  const auto* p = static_cast<const unsigned char*>(data);
  out.insert(out.end(), p, p + size);
}

// A real PNG of w x h pixels, each (x, y, 7, 255).
std::string SmallPng(int w, int h) {
  std::vector<unsigned char> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rgba.insert(rgba.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7, 255});
  std::vector<unsigned char> out;
  stbi_write_png_to_func([](void* ctx, void* data, int size) { Append(*static_cast<std::vector<unsigned char>*>(ctx), data, size); },
                         &out, w, h, 4, rgba.data(), w * 4);
  return {out.begin(), out.end()};
}

void Be32(std::string& s, uint32_t v) {
  for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xff);
}

// A PNG whose header claims w x h pixels of RGBA and then ends: a few dozen
// bytes that a reader trusting the header would allocate w * h * 4 bytes for.
// (stb_image does not check the chunks' CRCs.)
std::string PngHeader(uint32_t w, uint32_t h) {
  std::string s = "\x89PNG\r\n\x1a\n";
  Be32(s, 13);
  s += "IHDR";
  Be32(s, w);
  Be32(s, h);
  s += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlace
  Be32(s, 0);
  Be32(s, 0);
  s += "IEND";
  Be32(s, 0);
  return s;
}

// A baseline JPEG's start up to its frame header, claiming w x h pixels.
std::string JpegHeader(uint16_t w, uint16_t h) {
  std::string s = "\xff\xd8\xff\xc0";
  s += std::string("\x00\x11\x08", 3);
  s += static_cast<char>(h >> 8);
  s += static_cast<char>(h & 0xff);
  s += static_cast<char>(w >> 8);
  s += static_cast<char>(w & 0xff);
  s += std::string("\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 10);
  return s;
}

TEST(ImageFile, ThePixelLimitIsReadFromTheHeaderBeforeDecoding) {
  struct Case {
    const char* what;
    std::string bytes;
    const render::ImageLimit& limit;
    bool decoded;
    const char* why;  // a part of the reason when refused
  };
  const Case cases[] = {
      {"a small PNG", SmallPng(5, 3), render::kInterfaceImageLimit, true, ""},
      {"a small PNG as a texture", SmallPng(5, 3), render::kSceneTextureLimit, true, ""},
      {"16384 x 16384 claimed by 45 bytes", PngHeader(16384, 16384), render::kInterfaceImageLimit, false,
       "16384 x 16384 pixels, beyond the interface image limit"},
      {"16384 x 16384 as a texture", PngHeader(16384, 16384), render::kSceneTextureLimit, false,
       "16384 x 16384 pixels, beyond the texture limit"},
      {"too wide for the interface", PngHeader(5000, 2), render::kInterfaceImageLimit, false, "5000 x 2 pixels"},
      {"a long strip within the texture's side, its pixels within too: decoded, and found to end early",
       PngHeader(8192, 2), render::kSceneTextureLimit, false, "cannot be decoded"},
      {"too many pixels though each side is allowed", PngHeader(8192, 4096), render::kSceneTextureLimit, false,
       "8192 x 4096 pixels"},
      {"a JPEG claiming 60000 x 60000", JpegHeader(60000, 60000), render::kSceneTextureLimit, false,
       "60000 x 60000 pixels"},
      {"not an image", "hello, this is text", render::kInterfaceImageLimit, false, "not a PNG or JPEG file"},
      // A 17-byte PPM that crashes the library's own PNM reader: only PNG and JPEG are read.
      {"a PPM file", std::string("P62024#0G\r6\n66666", 17), render::kSceneTextureLimit, false,
       "not a PNG or JPEG file"},
      // A 7 x 3 PNG with a chunk claiming 1.7 GB: the library would set that much aside before reading it.
      {"a chunk longer than the file", PngHeader(7, 3).substr(0, 33) + std::string("\x67\x3c\x00\x21IDAT\x78\x9c", 10),
       render::kInterfaceImageLimit, false, "chunks run past its end"},
      {"no end chunk", PngHeader(7, 3).substr(0, 33), render::kInterfaceImageLimit, false, "chunks run past its end"},
      {"a BMP file", std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0", 14), render::kInterfaceImageLimit, false,
       "not a PNG or JPEG file"},
      {"empty", "", render::kInterfaceImageLimit, false, "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    render::DecodedImage image;
    std::string why;
    ASSERT_EQ(render::DecodeImage(c.bytes, c.limit, image, why), c.decoded) << why;
    if (c.decoded) {
      EXPECT_EQ(image.width, 5);
      EXPECT_EQ(image.height, 3);
      ASSERT_TRUE(image.rgba);
      const unsigned char* px = image.rgba.get() + (2 * 5 + 4) * 4;  // (4, 2)
      EXPECT_EQ(px[0], 4);
      EXPECT_EQ(px[1], 2);
      EXPECT_EQ(px[2], 7);
    } else {
      EXPECT_FALSE(image.rgba);
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

// Both loaders refuse an oversized picture by its header and say why in the
// log, drawing white instead.
class ImageLoaders : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    window_ = new render::GameWindow();
    render::WindowOptions o;
    o.width = 64;
    o.height = 64;
    o.hidden = true;
    std::string err;
    ASSERT_TRUE(window_->Open(o, err)) << err;
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(window_ && window_->isOpen());
    content_ = testsupport::ScratchSubdir("image_loaders_content");
    for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"huge.png", PngHeader(16384, 16384)},
                                      {"small.png", SmallPng(4, 4)}}) {
      std::ofstream out(content_ + "/" + name, std::ios::binary);
      out << bytes;
    }
    eng::EngineOptions eo;
    eo.quietLog = true;
    eo.contentDir = content_;
    eo.dataDir = testsupport::ScratchSubdir("image_loaders_data");
    engine_ = std::make_unique<eng::Engine>(eo);
  }
  static render::GameWindow* window_;
  std::string content_;
  std::unique_ptr<eng::Engine> engine_;
};

render::GameWindow* ImageLoaders::window_ = nullptr;

TEST_F(ImageLoaders, AnInterfaceImageOverTheLimitIsDrawnWhiteWithItsReason) {
  render::TextureCache cache;
  const GLuint white = cache.White();
  EXPECT_NE(cache.Get(*engine_, "small.png"), white);
  EXPECT_EQ(cache.Get(*engine_, "huge.png"), white);
  EXPECT_NE(engine_->log().lastLine().find("\"huge.png\" cannot be read (16384 x 16384 pixels, beyond the interface image limit"),
            std::string::npos)
      << engine_->log().lastLine();
  cache.Release();
}

TEST_F(ImageLoaders, ASceneTextureOverTheLimitIsDrawnPlainWithItsReason) {
  render::TextureArray layers;
  EXPECT_GT(layers.Layer(*engine_, "small.png"), 0);
  EXPECT_EQ(layers.Layer(*engine_, "huge.png"), 0);
  EXPECT_NE(engine_->log().lastLine().find("\"huge.png\" cannot be read (16384 x 16384 pixels, beyond the texture limit"),
            std::string::npos)
      << engine_->log().lastLine();
  layers.Release();
}

}  // namespace
