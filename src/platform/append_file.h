#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/plain_files.h"

namespace platform {

// A plain text file the program appends lines to (the data log): opened once by name through
// OpenRegularFile (never through a symbolic link, never blocking on a FIFO), each line handed
// to the system the moment it is complete with no buffering of our own, and closed at the end
// (or when the object goes, on every way out).
//
// While open, the file is held under an exclusive advisory lock (HoldForWriting): a second
// AppendFile on it, in this program or another, is refused (EWOULDBLOCK) before it writes or
// empties anything, so two logs never mix their rows in one file.
class AppendFile {
 public:
  // The reason() of an open refused because another writer holds the file.
  static constexpr const char* kHeldReason = kHeldByAnotherWriter;

  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();

  // Creates the file afresh (an old one of that name is emptied once it is held). 0 or the errno.
  int Create(const std::string& path);
  // Creates the file only when nothing has that name yet (O_EXCL: the check and the create are
  // one step, so a file made meanwhile is left alone). 0 or the errno, EEXIST for such a file.
  int CreateNew(const std::string& path);
  // Opens the file to append to, creating it when there is none. 0 or the errno.
  int Append(const std::string& path);

  // Appends `line` in one write(2), called again after an interruption (EINTR) and for the
  // rest after a short write. 0 or the errno; a line only partly written is cut off again, so
  // the file ends with the last whole line.
  int Write(std::string_view line);

  // Appends `rows` (whole LF-ended lines) like Write, but a failure keeps every whole line that
  // went out and cuts off only a last partial one: `kept` is the bytes that stay. 0 or the errno.
  int WriteRows(std::string_view rows, size_t& kept);

  // Replaces `text.size()` bytes at `offset` (a field written earlier, e.g. a header value
  // known only at the end); the file's end stays where it is. 0 or the errno.
  int OverwriteAt(int64_t offset, std::string_view text);

  // fdatasync(2): what was written is on the disk. 0 or the errno. May be called from another
  // thread while this one writes (the descriptor is not changed until Close).
  int Sync() const;

  // The bytes free for this user on the file system that holds the file; -1 when unknown.
  int64_t FreeBytes() const;

  // Closes the file. 0, or the errno of the close (a delayed write error of some file systems).
  int Close();

  // The failure of the last Create, Append, Write or Close, as a sentence.
  const std::string& reason() const { return reason_; }

 private:
  int Open(const std::string& path, int flags);

  int fd_ = -1;
  std::string reason_;
};

}  // namespace platform
