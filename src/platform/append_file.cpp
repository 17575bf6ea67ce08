#include "platform/append_file.h"

#include <fcntl.h>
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
    const int error = n < 0 ? errno : EIO;
    reason_ = std::strerror(error);
    if (done > 0) {
      const off_t end = ::lseek(fd_, 0, SEEK_END);
      if (end >= static_cast<off_t>(done)) {
        [[maybe_unused]] const int r = ::ftruncate(fd_, end - static_cast<off_t>(done));
      }
    }
    return error;
  }
  return 0;
}

int AppendFile::Close() {
  if (fd_ < 0) return 0;
  const int r = ::close(fd_);
  fd_ = -1;
  if (r == 0) return 0;
  const int error = errno;
  reason_ = std::strerror(error);
  return error;
}

}  // namespace platform
