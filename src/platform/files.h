// Files: the persistent data directory, whole-file UTF-8 read, atomic
// whole-file write (temporary file, flush, rename), existence.
#pragma once

#include <string>

namespace eng {

class Files {
 public:
  // The persistent data directory (created on first use).
  const std::string& dataDir() const { return dataDir_; }
  void SetDataDir(std::string dir) { dataDir_ = std::move(dir); }
  // The directory of the game's content (scenes, prefabs, sounds, texts).
  const std::string& contentDir() const { return contentDir_; }
  void SetContentDir(std::string dir) { contentDir_ = std::move(dir); }
  // A content-relative path made absolute; absolute paths stay as they are.
  std::string ContentPath(const std::string& relative) const;

  static bool Exists(const std::string& path);
  // Reads the whole file; a leading UTF-8 byte-order mark is dropped.
  static bool ReadText(const std::string& path, std::string& out, std::string& error);
  // Replaces the file atomically: a crash or a full disk leaves the old file.
  static bool WriteTextAtomic(const std::string& path, const std::string& text, std::string& error);
  static bool MakeDirs(const std::string& dir, std::string& error);
  static std::string DirName(const std::string& path);

  // $XDG_DATA_HOME/horror, else ~/.local/share/horror.
  static std::string DefaultDataDir();

 private:
  std::string dataDir_;
  std::string contentDir_;
};

}  // namespace eng
