// The one layout of scene and prefab files (docs/scene-format.md), which
// `horror fmt` writes: "format" first, one property or list element per
// line indented by two spaces, lists of plain values on one line, comments
// kept on lines of their own before what follows them, and a comment at the
// end of a value's line kept at the end of that value's line.
#pragma once

#include <string>

namespace app {

struct FormatOptions {
  bool keepComments = true;  // false: plain JSON, for tools that reject comments
};

// Rewrites `text` in the layout; false with `error` (line and column) when it
// is not JSON with comments. Numbers and strings keep their spelling.
bool FormatScene(const std::string& text, std::string& out, std::string& error, FormatOptions options = {});

}  // namespace app
