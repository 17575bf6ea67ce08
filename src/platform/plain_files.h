#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The files the program reads and writes by name (logs, the settings file, traces, the ready
// file) must be plain files: a name that is a symbolic link is never followed (it could send a
// write anywhere), and a FIFO, a device or a directory is never opened for good (a FIFO blocks
// the window thread until a reader comes; /dev/zero reads without end).

// What `path` is when it exists and is not a regular file: "a symbolic link", "a named pipe
// (FIFO)", "a device", "a directory", "a socket"; empty for a regular file or no file at all.
std::string NotARegularFileKind(const std::string& path);

struct OpenedFile {
  int fd = -1;       // open, or -1
  int error = 0;     // the errno of a failed open
  std::string kind;  // set when refused for what the name is (NotARegularFileKind's words)
  bool ok() const { return fd >= 0; }
  // Why the open failed, as a sentence: "It is a symbolic link, not a plain file." or the
  // system's text for the error.
  std::string Reason() const;
};

// open(2) with `flags` (O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, ...) that never follows a
// symbolic link in the last part of the name, never blocks, and keeps only a regular file: any
// other kind is closed again at once and refused. The descriptor is blocking and close-on-exec.
OpenedFile OpenRegularFile(const std::string& path, int flags, mode_t mode = 0666);

// Whether anything has the name `path`: a file of any kind, or a symbolic link (dangling too).
bool NameExists(const std::string& path);

// Reads a regular file whole, up to `limit` bytes. False with `reason` set when it cannot be
// opened (no file at all: `missing` is set too), is not a plain file, fails to read or is
// larger than the limit.
bool ReadRegularFile(const std::string& path, size_t limit, std::string& content,
                     std::string& reason, bool& missing);

// Replaces `path` with a file holding `text`: written to a new temporary file beside it, flushed
// to the disk and renamed over it, so a failed or cut-short write leaves the old file as it
// was. The new file keeps the old one's permission bits (a new name: 0666 less the umask).
// Refused when `path` exists and is not a regular file, or another writer holds it
// (HoldForWriting): it is held itself until the rename. "" on success, else the reason.
std::string ReplaceRegularFile(const std::string& path, std::string_view text);

// True when `path` is a regular file that is meant to be kept as it is: no write bit in its mode
// (root may write anything, but the mode still says so) or no write permission for this process.
bool IsReadOnlyFile(const std::string& path);

// Removes the temporaries ReplaceRegularFile(`path`) leaves when it is killed before its rename:
// names `path` + "." + six letters or digits that are regular files owned by this user. Any other
// name, kind or owner is left alone.
void RemoveStaleTemporaries(const std::string& path);

// Creates `path` with `text`, only when nothing has that name yet: the name is taken in the
// create itself (O_EXCL), so a file made meanwhile by someone else is never replaced; it is held
// while it is written. A write that fails removes the new file again. "" on success, else the
// reason.
std::string CreateRegularFile(const std::string& path, std::string_view text);

// Why a file another writer holds was not written, as a sentence.
inline constexpr const char* kHeldByAnotherWriter =
    "It is being written by another program; it was left as it is.";

// Takes the exclusive advisory lock (flock) every writer of a log or an export holds while it
// writes. 0, or EWOULDBLOCK when another open of the file holds it (in this program or another).
// A file system without locks takes the write unlocked (0), as before locks were taken.
int HoldForWriting(int fd);

// Writes all of `text` to `fd`, going on after interruptions. 0 or the errno.
int WriteAll(int fd, std::string_view text);

}  // namespace platform
