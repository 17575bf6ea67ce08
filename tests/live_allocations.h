#pragma once

#include <cstdint>

namespace soak {

// Heap blocks the process holds right now, and their bytes: every malloc, calloc, realloc and
// operator new counted against every free and operator delete. Under AddressSanitizer the
// sanitizer's allocator reports each one (C and C++ alike, libusb's too); without it the
// global operator new and delete of this binary count (C++ only).
struct LiveHeap {
  int64_t blocks = 0;
  int64_t bytes = 0;
  int64_t made = 0;  // blocks allocated so far, freed or not
  bool operator==(const LiveHeap& o) const { return blocks == o.blocks && bytes == o.bytes; }
};

LiveHeap LiveAllocations();

}  // namespace soak
