// Image files: the input is decoded as an interface image and as a scene
// texture, the way both loaders read them (the size from the header first,
// checked against each limit, then the pixels).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "render/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const render::ImageLimit* limit : {&render::kInterfaceImageLimit, &render::kSceneTextureLimit}) {
    render::DecodedImage image;
    std::string why;
    if (!render::DecodeImage(bytes, *limit, image, why)) continue;
    // What was decoded is within the limit and wholly readable.
    if (image.width > limit->maxSide || image.height > limit->maxSide ||
        int64_t{image.width} * image.height > limit->maxPixels || !image.rgba)
      std::abort();
    const size_t last = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4 - 1;
    volatile unsigned char sink = image.rgba.get()[0] ^ image.rgba.get()[last];
    (void)sink;
  }
  return 0;
}
