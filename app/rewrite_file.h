// Rewriting a file the user keeps (horror fmt): the new text goes to the
// file itself, whatever name leads to it, and the file stays what it was
// to the system: a symbolic link still points where it did, the file it
// leads to gets the text; hard links still share it; its mode and owner
// are kept.
#pragma once

#include <string>

namespace app {

// The file at `path` (through any symbolic links) gets `text`. A file with a
// single name is replaced atomically (a temporary beside it, flushed, with
// the file's mode and owner, renamed over it). A file with other hard links
// cannot be replaced without cutting them: the temporary is written and
// flushed first, then the file is rewritten in place and the temporary
// removed, so an interruption leaves the whole new text in
// "<file>.tmp<pid>". False, with `error`, when nothing was changed or the
// in-place write failed (the temporary then stays).
bool RewriteFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace app
