/*
 * Resolves content names, reads files within a size limit per kind and replaces files atomically.
 * ReadJson builds on ReadText, which shares with CheckReadable one helper that opens and vets the
 * file. Writes go to a temporary file named after the process, and RemoveInterruptedWrites later
 * recognises leftovers by that name. Failures come back as false with a message in the error
 * string, not as exceptions.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/value.h"

namespace eng {

std::string Files::ContentPath(const std::string& relative) const {
  // Absolute paths pass through unchanged; nothing here keeps a path inside the content folder,
  // which is ContentFile's task.
  if (relative.empty() || relative[0] == '/' || contentDir_.empty()) return relative;
  return contentDir_ + "/" + relative;
}

// Follows links and is true for directories too; any failure of stat, a denied search included,
// reads as absent.
bool Files::Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

namespace {

std::string Megabytes(size_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g MiB", static_cast<double>(bytes) / file_kinds::kMiB);
  return buf;
}

std::string TooLarge(const std::string& path, const FileKind& kind) {
  return "cannot read " + path + ": larger than the " + Megabytes(kind.maxBytes) + " a " + kind.name + " may have";
}

// Opens `path` for reading when it is a regular file of at most the kind's
// size; -1 with `error` set otherwise. Opened without blocking, so a fifo
// named in place of a file does not hang the game.
int OpenBounded(const std::string& path, const FileKind& kind, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st;
  // Measures the opened descriptor rather than the path, so the file that was checked is the one
  // that gets read.
  if (::fstat(fd, &st) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = "cannot read " + path + ": not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > kind.maxBytes) {
    error = TooLarge(path, kind);
  } else {
    // The caller now owns the descriptor and must close it; the refusals above fall through to the
    // close below.
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

// Checks the name twice: first as text, counting folder depth, then on disk with links resolved.
// On success the path is the joined one, not the resolved one.
bool Files::ContentFile(const std::string& name, std::string& path, std::string& error) const {
  auto refuse = [&](const std::string& why) {
    error = "\"" + name + "\" " + why;
    return false;
  };
  if (name.empty()) return refuse("is not a file name");
  if (name.find('\0') != std::string::npos) return refuse("holds a NUL character");
  if (name[0] == '/') return refuse("is an absolute path: content names files inside the content folder");
  int depth = 0;
  // Walks the parts between slashes. "a/../b" goes 1, 0, 1 and passes, while "a/../../b" reaches
  // -1 and is refused even though it might lead back inside. Empty parts and "." leave the depth
  // alone.
  for (size_t start = 0; start <= name.size();) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string_view part(name.data() + start, end - start);
    if (part == "..") {
      if (--depth < 0) return refuse("leads out of the content folder");
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  path = contentDir_.empty() ? name : contentDir_ + "/" + name;
  // A link inside the folder may still point out of it.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return true;  // absent: the read reports it
  std::string resolved(real);
  std::free(real);
  char* root = ::realpath(contentDir_.empty() ? "." : contentDir_.c_str(), nullptr);
  if (!root) return true;
  std::string base(root);
  std::free(root);
  // The closing slash makes the comparison stop at a folder boundary: without it, /data/content2
  // would pass as lying inside /data/content.
  if (base != "/") base += '/';
  if (resolved.compare(0, base.size(), base) != 0) return refuse("leads out of the content folder through a link");
  return true;
}

bool Files::CheckReadable(const std::string& path, const FileKind& kind, std::string& error) {
  int fd = OpenBounded(path, kind, error);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool Files::ReadText(const std::string& path, std::string& out, std::string& error, const FileKind& kind) {
  out.clear();
  int fd = OpenBounded(path, kind, error);
  if (fd < 0) return false;
  // Reads at most one byte past the limit: a file that grew since it was
  // measured is still refused.
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    // Checked after each chunk, so a growing file cannot fill memory; at most one buffer's worth
    // lies beyond the limit.
    if (out.size() > kind.maxBytes) {
      error = TooLarge(path, kind);
      ::close(fd);
      out.clear();
      return false;
    }
  }
  ::close(fd);
  // Drops a UTF-8 byte order mark, so callers get text that starts with its first real character.
  // The mark still counted towards the size limit.
  if (out.size() >= 3 && static_cast<unsigned char>(out[0]) == 0xEF &&
      static_cast<unsigned char>(out[1]) == 0xBB && static_cast<unsigned char>(out[2]) == 0xBF) {
    out.erase(0, 3);
  }
  return true;
}

bool Files::ReadJson(const std::string& path, Value& out, std::string& error, const FileKind& kind) {
  std::string text;
  if (!ReadText(path, text, error, kind)) return false;
  if (!ParseJson(text, out, error)) {
    // Only parse errors get the path added here; those from ReadText already name it.
    error = path + ": " + error;
    return false;
  }
  return true;
}

int Files::RemoveInterruptedWrites(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    size_t at = name.rfind(".tmp");
    // Needs text before ".tmp" and digits after it: "save.json.tmp1234" goes on, ".tmp12" and
    // "save.tmp" are skipped.
    if (at == std::string_view::npos || at == 0 || at + 4 == name.size()) continue;
    std::string_view digits = name.substr(at + 4);
    // Nine digits at most keep the number within a 32-bit process id.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    pid_t pid = static_cast<pid_t>(std::strtol(std::string(digits).c_str(), nullptr, 10));
    // A live writer (this game in another window) is still writing it.
    if (pid == ::getpid() || (pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM))) continue;
    std::string path = dir + "/" + std::string(name);
    struct stat st;
    // lstat does not follow links, so a link bearing such a name is left alone.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

// "a/b.json" gives "a", "b.json" gives "." and "/b.json" gives "/", so the result can always be
// opened as a directory path.
std::string Files::DirName(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool Files::MakeDirs(const std::string& dir, std::string& error) {
  if (dir.empty()) return true;
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from one past the last slash skips a leading one: "/a/b" makes "/a", then "/a/b".
    // On the last round the position is npos and the substring is the whole path.
    pos = dir.find('/', pos + 1);
    partial = dir.substr(0, pos);
    if (partial.empty()) continue;
    if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
      error = "cannot create directory " + partial + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

// Writes a complete temporary file beside the target, flushes it, then renames it over the target,
// so a reader finds either the old text or the new. Each failure before the rename removes the
// temporary file and leaves the target untouched.
bool Files::WriteTextAtomic(const std::string& path, const std::string& text, std::string& error) {
  std::string dir = DirName(path);
  if (!MakeDirs(dir, error)) return false;
  // The same directory keeps the rename within one file system, and the process id keeps two
  // running games from sharing a temporary file.
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + tmp + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot write " + tmp + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    // write may take only part of the text; the next round continues from there.
    done += static_cast<size_t>(n);
  }
  // Must come before the rename, or a power loss could leave the new name pointing at data that
  // never reached the disk.
  if (::fsync(fd) != 0) {
    error = "cannot flush " + tmp + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    error = "cannot close " + tmp + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so a directory that cannot be opened or flushed does not
  // turn the result into a failure.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::string Files::DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty variable counts as unset. With neither variable set, the data lands in a folder
  // relative to the working directory.
  if (xdg && *xdg) return std::string(xdg) + "/horror";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/horror";
  return ".horror-data";
}

}  // namespace eng
