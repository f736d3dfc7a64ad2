// Files: the persistent data directory, whole-file UTF-8 read, atomic
// whole-file write (temporary file, flush, rename), existence, and the
// resolution of the file names content gives (inside the content folder only).
#pragma once

#include <cstddef>
#include <string>

namespace eng {

class Value;

// What a file is read as, and the largest such file the game reads: a bigger
// one is refused, so a damaged or hostile file cannot exhaust memory.
struct FileKind {
  const char* name;  // "scene file", "prefab", ... for messages
  size_t maxBytes;
};

namespace file_kinds {
inline constexpr size_t kMiB = size_t{1} << 20;
inline constexpr FileKind kScene{"scene file", 16 * kMiB};  // scene files and the build list
inline constexpr FileKind kPrefab{"prefab", 4 * kMiB};
inline constexpr FileKind kClip{"clip or animator file", 4 * kMiB};
inline constexpr FileKind kItem{"item file", 1 * kMiB};
inline constexpr FileKind kSound{"sound file", 64 * kMiB};
inline constexpr FileKind kTexture{"texture", 32 * kMiB};
inline constexpr FileKind kModel{"model file", 8 * kMiB};  // ModelLimits::kMaxFileBytes
inline constexpr FileKind kFont{"font", 16 * kMiB};
inline constexpr FileKind kPrefs{"preference store", 1 * kMiB};
inline constexpr FileKind kSave{"saved game", 16 * kMiB};
inline constexpr FileKind kScript{"input script", 16 * kMiB};
inline constexpr FileKind kAny{"file", 256 * kMiB};  // tools and tests reading their own output
}  // namespace file_kinds

class Files {
 public:
  // The persistent data directory (created on first use).
  const std::string& dataDir() const { return dataDir_; }
  void SetDataDir(std::string dir) { dataDir_ = std::move(dir); }
  // The directory of the game's content (scenes, prefabs, sounds, texts).
  const std::string& contentDir() const { return contentDir_; }
  void SetContentDir(std::string dir) { contentDir_ = std::move(dir); }
  // A content-relative path made absolute; absolute paths stay as they are.
  // For scene files (the build list's and those given on the command line).
  std::string ContentPath(const std::string& relative) const;
  // A file name that content gives (a prefab, a sound, a clip, a font...)
  // made a path inside the content folder. False, with `error` naming it,
  // for an absolute name, one that climbs out with "..", or a link that
  // leads out of the folder.
  bool ContentFile(const std::string& name, std::string& path, std::string& error) const;

  static bool Exists(const std::string& path);
  // Reads the whole file; a leading UTF-8 byte-order mark is dropped. Only
  // a regular file of at most `kind.maxBytes` is read.
  static bool ReadText(const std::string& path, std::string& out, std::string& error,
                       const FileKind& kind = file_kinds::kAny);
  // ReadText and ParseJson; every error names the file.
  static bool ReadJson(const std::string& path, Value& out, std::string& error, const FileKind& kind);
  // A regular file of at most `kind.maxBytes`, for readers that open the file
  // themselves (sound and image decoders).
  static bool CheckReadable(const std::string& path, const FileKind& kind, std::string& error);
  // Replaces the file atomically: a crash or a full disk leaves the old file.
  static bool WriteTextAtomic(const std::string& path, const std::string& text, std::string& error);
  // Removes what writes interrupted by a crash left in `dir`: the temporary
  // files "<name>.tmp<pid>" of WriteTextAtomic whose process is gone.
  // Returns how many it removed.
  static int RemoveInterruptedWrites(const std::string& dir);
  static bool MakeDirs(const std::string& dir, std::string& error);
  static std::string DirName(const std::string& path);

  // $XDG_DATA_HOME/horror, else ~/.local/share/horror.
  static std::string DefaultDataDir();

 private:
  std::string dataDir_;
  std::string contentDir_;
};

}  // namespace eng
