#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

// What a test puts where the program expects a plain file of its own: the program must refuse
// each, never follow the link, never block on the FIFO, never read /dev/zero without end.
namespace test {

enum class InPlace { kSymlink, kDanglingSymlink, kFifo, kDevZero, kDirectory };

struct InPlaceCase {
  const char* name;
  InPlace what;
  const char* kind;  // the words the program's message uses
};

inline void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

// Every case, for INSTANTIATE_TEST_SUITE_P.
inline constexpr InPlaceCase kInPlaceCases[] = {
    {"Symlink", InPlace::kSymlink, "a symbolic link"},
    {"DanglingSymlink", InPlace::kDanglingSymlink, "a symbolic link"},
    {"Fifo", InPlace::kFifo, "a named pipe (FIFO)"},
    {"DevZero", InPlace::kDevZero, "a symbolic link"},
    {"Directory", InPlace::kDirectory, "a directory"},
};

// Makes `what` at `path`. A link points at `target` (which gets `content`, unless dangling) or
// at /dev/zero. False when it could not be made.
inline bool MakeInPlace(InPlace what, const std::filesystem::path& path,
                        const std::filesystem::path& target, const std::string& content) {
  std::error_code ec;
  switch (what) {
    case InPlace::kSymlink:
      std::ofstream(target, std::ios::binary) << content;
      std::filesystem::create_symlink(target, path, ec);
      return !ec;
    case InPlace::kDanglingSymlink:
      std::filesystem::remove(target, ec);
      std::filesystem::create_symlink(target, path, ec);
      return !ec;
    case InPlace::kFifo:
      return ::mkfifo(path.c_str(), 0644) == 0;
    case InPlace::kDevZero:
      std::filesystem::create_symlink("/dev/zero", path, ec);
      return !ec;
    case InPlace::kDirectory:
      return std::filesystem::create_directory(path, ec);
  }
  return false;
}

}  // namespace test
