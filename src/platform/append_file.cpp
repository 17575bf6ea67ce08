/*
 * Keeps one descriptor open on a log file and appends text to it with unbuffered system calls. The
 * three ways of opening differ only in their flags and all pass through Open, which takes the
 * writer lock before anything is changed. The write calls share one retry loop and, except for an
 * overwrite in place, undo a partial append by shortening the file, which relies on that lock
 * keeping other writers out. Failures come back as errno values, most with their text left in
 * reason_.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/plain_files.h"

namespace platform {

AppendFile::~AppendFile() {
  if (fd_ >= 0) ::close(fd_);
}

int AppendFile::Create(const std::string& path) {
  // Emptied only once it is ours: O_TRUNC would cut a log that another program is writing.
  if (const int error = Open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC); error != 0) {
    return error;
  }
  if (::ftruncate(fd_, 0) != 0) {
    // Saved first, because the calls below can change errno.
    const int error = errno;
    reason_ = std::strerror(error);
    Close();
    return error;
  }
  return 0;
}

int AppendFile::CreateNew(const std::string& path) {
  return Open(path, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC);
}

int AppendFile::Append(const std::string& path) {
  return Open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
}

int AppendFile::Open(const std::string& path, int flags) {
  if (fd_ >= 0) ::close(fd_);
  const OpenedFile f = OpenRegularFile(path, flags);
  fd_ = f.fd;
  if (!f.ok()) reason_ = f.Reason();
  // Has to follow the general reason above, which it replaces when the name was already taken and
  // no file kind was reported.
  if (f.error == EEXIST && f.kind.empty()) reason_ = "It exists now; it was left as it is.";
  if (!f.ok()) return f.error;
  if (HoldForWriting(fd_) != 0) {
    ::close(fd_);
    fd_ = -1;
    reason_ = kHeldReason;
    return EWOULDBLOCK;
  }
  return 0;
}

int AppendFile::Write(std::string_view line) {
  if (fd_ < 0) {
    reason_ = std::strerror(EBADF);
    return EBADF;
  }
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so it counts as EIO; otherwise the loop might never
    // end.
    const int error = n < 0 ? errno : EIO;
    reason_ = std::strerror(error);
    if (done > 0) {
      const off_t end = ::lseek(fd_, 0, SEEK_END);
      // With 6 bytes of a line out and the end at 106, the file is cut back to 100. The test also
      // skips the cut when lseek returned -1.
      if (end >= static_cast<off_t>(done)) {
        [[maybe_unused]] const int r = ::ftruncate(fd_, end - static_cast<off_t>(done));
      }
    }
    return error;
  }
  return 0;
}

int AppendFile::WriteRows(std::string_view rows, size_t& kept) {
  kept = 0;
  if (fd_ < 0) {
    reason_ = std::strerror(EBADF);
    return EBADF;
  }
  size_t done = 0;
  while (done < rows.size()) {
    const ssize_t n = ::write(fd_, rows.data() + done, rows.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int error = n < 0 ? errno : EIO;
    reason_ = std::strerror(error);
    // Back to the end of the last whole line that went out.
    const size_t last_lf = rows.substr(0, done).rfind('\n');
    // For "a,1\nb,2\nc" sent before the failure, done is 9 and the last LF is at 7, so kept is 8
    // and one byte is cut.
    kept = last_lf == std::string_view::npos ? 0 : last_lf + 1;
    if (done > kept) {
      const off_t end = ::lseek(fd_, 0, SEEK_END);
      if (end >= static_cast<off_t>(done - kept)) {
        [[maybe_unused]] const int r = ::ftruncate(fd_, end - static_cast<off_t>(done - kept));
      }
    }
    return error;
  }
  kept = done;
  return 0;
}

// The range must lie inside the file, since pwrite past the end would extend it. After a failure
// the bytes already replaced stay replaced, and the append flag is put back either way because
// later appends depend on it.
int AppendFile::OverwriteAt(int64_t offset, std::string_view text) {
  if (fd_ < 0) {
    reason_ = std::strerror(EBADF);
    return EBADF;
  }
  // pwrite(2) on a descriptor opened to append writes at the end whatever the offset: the flag
  // is off for this one write.
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_APPEND) != 0) {
    const int error = errno;
    reason_ = std::strerror(error);
    return error;
  }
  int error = 0;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done,
                               static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    error = n < 0 ? errno : EIO;
    reason_ = std::strerror(error);
    break;
  }
  ::fcntl(fd_, F_SETFL, flags);
  return error;
}

// Leaves reason_ alone, so a sync on another thread doesn't race with a writer setting it.
int AppendFile::Sync() const {
  if (fd_ < 0) return EBADF;
  while (::fdatasync(fd_) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int64_t AppendFile::FreeBytes() const {
  struct statvfs st {};
  if (fd_ < 0 || ::fstatvfs(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

int AppendFile::Close() {
  if (fd_ < 0) return 0;
  const int r = ::close(fd_);
  // Forgotten even when close fails: Linux has released the number by then, and a second close
  // could hit an unrelated file.
  fd_ = -1;
  if (r == 0) return 0;
  const int error = errno;
  reason_ = std::strerror(error);
  return error;
}

}  // namespace platform
