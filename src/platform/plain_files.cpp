#include "platform/plain_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

std::string KindOf(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// mkostemp's pattern: it puts six letters or digits in place of the X's.
constexpr char kTemporarySuffix[] = ".XXXXXX";
constexpr size_t kTemporaryLetters = 6;

bool IsTemporaryOf(std::string_view name, std::string_view base) {
  if (name.size() != base.size() + 1 + kTemporaryLetters) return false;
  if (name.substr(0, base.size()) != base || name[base.size()] != '.') return false;
  for (const char c : name.substr(base.size() + 1)) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

}  // namespace

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if ((st.st_mode & 0222) == 0) return true;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

void RemoveStaleTemporaries(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const uid_t me = ::geteuid();
  while (const dirent* e = ::readdir(dir)) {
    if (!IsTemporaryOf(e->d_name, base)) continue;
    struct stat st {};
    // lstat: a link of that name is not ours to follow or remove.
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
    ::unlinkat(::dirfd(dir), e->d_name, 0);
  }
  ::closedir(dir);
}

std::string NotARegularFileKind(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "";
  return KindOf(st.st_mode);
}

bool NameExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string OpenedFile::Reason() const {
  if (!kind.empty()) return "It is " + kind + ", not a plain file.";
  return std::strerror(error);
}

OpenedFile OpenRegularFile(const std::string& path, int flags, mode_t mode) {
  OpenedFile f;
  // O_NONBLOCK: a FIFO opens (or fails) at once instead of waiting for its other end.
  const int all = flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd;
  do {
    fd = ::open(path.c_str(), all, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    f.error = errno;
    // ELOOP for a link, EISDIR for a directory, ENXIO for a FIFO without a reader: name the kind.
    f.kind = NotARegularFileKind(path);
    return f;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    f.error = errno;
    ::close(fd);
    return f;
  }
  f.kind = KindOf(st.st_mode);
  if (!f.kind.empty()) {
    f.error = EINVAL;
    ::close(fd);
    return f;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  f.fd = fd;
  return f;
}

bool ReadRegularFile(const std::string& path, size_t limit, std::string& content,
                     std::string& reason, bool& missing) {
  content.clear();
  missing = false;
  const OpenedFile f = OpenRegularFile(path, O_RDONLY);
  if (!f.ok()) {
    missing = f.error == ENOENT;
    reason = f.Reason();
    return false;
  }
  char buf[4096];
  bool ok = true;
  while (true) {
    const ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      ok = false;
      break;
    }
    if (content.size() + static_cast<size_t>(n) > limit) {
      reason = "It is larger than " + std::to_string(limit) + " bytes.";
      ok = false;
      break;
    }
    content.append(buf, static_cast<size_t>(n));
  }
  ::close(f.fd);
  if (!ok) content.clear();
  return ok;
}

int WriteAll(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

int HoldForWriting(int fd) {
  int r = 0;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  return r != 0 && errno == EWOULDBLOCK ? EWOULDBLOCK : 0;
}

std::string CreateRegularFile(const std::string& path, std::string_view text) {
  const OpenedFile f = OpenRegularFile(path, O_WRONLY | O_CREAT | O_EXCL);
  if (!f.ok()) {
    if (f.error == EEXIST && f.kind.empty()) return "It exists now; it was left as it is.";
    return f.Reason();
  }
  if (HoldForWriting(f.fd) != 0) {
    ::close(f.fd);  // another writer opened the new file first: it is theirs now
    return kHeldByAnotherWriter;
  }
  int error = WriteAll(f.fd, text);
  if (::close(f.fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    return std::strerror(error);
  }
  return "";
}

namespace {

// Writes a new file beside `path` with the permission bits `mode` and renames it over `path`.
std::string ReplaceHeld(const std::string& path, std::string_view text, mode_t mode) {
  std::string temporary = path + kTemporarySuffix;
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  int error = WriteAll(fd, text);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return std::strerror(error);
  }
  return "";
}

}  // namespace

std::string ReplaceRegularFile(const std::string& path, std::string_view text) {
  if (const std::string kind = NotARegularFileKind(path); !kind.empty()) {
    return "It is " + kind + ", not a plain file.";
  }
  // mkostemp makes the file 0600: the replacement takes the old file's permission bits (a file
  // kept private stays so), or for a new name those of any other file written.
  mode_t mode;
  if (struct stat st{}; ::lstat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 0777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // The old file, held until the rename: one another writer holds is not swapped away under it.
  const OpenedFile old = OpenRegularFile(path, O_RDONLY);
  // One that cannot be read (no read permission) is replaced unheld, as before.
  if (old.ok() && HoldForWriting(old.fd) != 0) {
    ::close(old.fd);
    return kHeldByAnotherWriter;
  }
  const std::string reason = ReplaceHeld(path, text, mode);
  if (old.ok()) ::close(old.fd);
  return reason;
}

}  // namespace platform
