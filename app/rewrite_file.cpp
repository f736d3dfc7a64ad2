/*
 * Replaces the text of an existing file, first flushing the complete new text to a temporary
 * beside it, so a failure while preparing leaves the old file untouched. Normally the temporary is
 * renamed over the target; where that would break hard links or change the owner, the target is
 * overwritten in place.
 */
#include "app/rewrite_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace app {

namespace {

// One write may take only part of the text, so the loop resumes at `done`; a call interrupted by a
// signal is retried.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes the directory entry, which syncing the file alone need not do. Failure is ignored.
void SyncDir(const std::string& dir) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

bool RewriteFile(const std::string& path, const std::string& text, std::string& error) {
  auto fail = [&](const std::string& what) {
    error = what + ": " + std::strerror(errno);
    return false;
  };
  // The file itself, past any symbolic links.
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return fail("cannot find " + path);
  const std::string target = resolved;
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) return fail("cannot read " + target);
  if (!S_ISREG(st.st_mode)) {
    error = target + " is not a regular file";
    return false;
  }
  const mode_t mode = st.st_mode & 07777;
  // The same directory means the same file system, which rename needs; the process id keeps
  // concurrent runs apart.
  const std::string tmp = target + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot write " + tmp);
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  // The owner first (changing it clears set-id bits), then the mode.
  bool sameOwner = ::fchown(fd, st.st_uid, st.st_gid) == 0;
  ok = ok && ::fchmod(fd, mode) == 0;
  if (!ok || ::close(fd) != 0) {
    // unlink may overwrite errno, which `fail` reads for its message.
    const int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    return fail("cannot write " + tmp);
  }
  if (st.st_nlink <= 1 && sameOwner) {
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
      const int e = errno;
      ::unlink(tmp.c_str());
      errno = e;
      return fail("cannot replace " + target);
    }
    SyncDir(DirOf(target));
    return true;
  }
  // Other names share the file (or its owner cannot be given to a new one):
  // the file is rewritten where it is, the flushed temporary standing by.
  SyncDir(DirOf(target));
  // Truncation destroys the old text, so failures from here on keep the temporary and name it in
  // the error.
  int out = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0) return fail("cannot write " + target + " (the new text is in " + tmp + ")");
  if (!WriteAll(out, text) || ::fsync(out) != 0) {
    const int e = errno;
    ::close(out);
    errno = e;
    return fail("cannot write " + target + " (the new text is in " + tmp + ")");
  }
  if (::close(out) != 0) return fail("cannot write " + target + " (the new text is in " + tmp + ")");
  ::unlink(tmp.c_str());
  return true;
}

}  // namespace app
