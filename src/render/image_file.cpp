#include "render/image_file.h"

#include <stb_image.h>

#include <climits>
#include <cstdint>

namespace render {

bool DecodeImage(std::string_view bytes, const ImageLimit& limit, DecodedImage& out, std::string& why) {
  out = DecodedImage{};
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
    why = bytes.empty() ? "an empty file" : "too large a file";
    return false;
  }
  // PNG and JPEG only, by their signatures: the content has no other kind,
  // and the library's readers of the rest (PNM, PSD, HDR, ...) are not ones
  // to hand a stranger's bytes to.
  const bool png = bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
  const bool jpeg = bytes.size() >= 3 && bytes.substr(0, 3) == std::string_view("\xff\xd8\xff", 3);
  if (!png && !jpeg) {
    why = "not a PNG or JPEG file";
    return false;
  }
  // A PNG's chunks must lie within the file: the library sets aside room
  // for a chunk by the length it claims before reading it, so a few bytes
  // claiming a gigabyte would cost a gigabyte.
  if (png) {
    size_t at = 8;
    bool ended = false;
    while (!ended && at + 12 <= bytes.size()) {
      const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
      const uint64_t length = (uint64_t{p[0]} << 24) | (uint64_t{p[1]} << 16) | (uint64_t{p[2]} << 8) | p[3];
      if (length > bytes.size() - at - 12) break;
      ended = std::string_view(bytes.data() + at + 4, 4) == "IEND";
      at += 12 + static_cast<size_t>(length);
    }
    if (!ended) {
      why = "a PNG file whose chunks run past its end";
      return false;
    }
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  // The header alone: no pixel is decoded here.
  if (!stbi_info_from_memory(data, length, &w, &h, &n)) {
    why = std::string("not an image this game reads (") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown") +
          ")";
    return false;
  }
  if (w <= 0 || h <= 0 || w > limit.maxSide || h > limit.maxSide ||
      int64_t{w} * int64_t{h} > limit.maxPixels) {
    why = std::to_string(w) + " x " + std::to_string(h) + " pixels, beyond the " + limit.kind + " limit (" +
          std::to_string(limit.maxSide) + " a side, " + std::to_string(limit.maxPixels) + " pixels in all)";
    return false;
  }
  int dw = 0, dh = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, length, &dw, &dh, &n, 4);
  if (!pixels || dw != w || dh != h) {
    // A decoder that reads the size differently from the header's is refused too.
    if (pixels) stbi_image_free(pixels);
    why = std::string("cannot be decoded (") +
          (pixels ? "its size changed" : stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba = std::unique_ptr<unsigned char, void (*)(void*)>(pixels, stbi_image_free);
  return true;
}

}  // namespace render
