#include "live_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZE_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZE_SOAK_ASAN 1
#endif

namespace {

std::atomic<int64_t> g_blocks{0};
std::atomic<int64_t> g_bytes{0};
std::atomic<int64_t> g_made{0};

void Count(int64_t blocks, int64_t bytes) {
  if (blocks > 0) g_made.fetch_add(blocks, std::memory_order_relaxed);
  g_blocks.fetch_add(blocks, std::memory_order_relaxed);
  g_bytes.fetch_add(bytes, std::memory_order_relaxed);
}

}  // namespace

#ifdef ZE_SOAK_ASAN
#include <sanitizer/allocator_interface.h>

namespace {

void OnMalloc(const volatile void* p, size_t size) {
  if (p != nullptr) Count(1, static_cast<int64_t>(size));
}
void OnFree(const volatile void* p) {
  if (p == nullptr) return;
  // Still owned at this point, so the allocator knows its size.
  Count(-1, -static_cast<int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p))));
}

// Installed before main, so the counts cover every block made from then on; blocks made earlier
// and freed later only lower both figures alike, which the comparisons take as they come.
const bool g_installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;

}  // namespace

#else
#include <malloc.h>

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  Count(1, static_cast<int64_t>(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  Count(-1, -static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
#endif

soak::LiveHeap soak::LiveAllocations() {
  return {g_blocks.load(std::memory_order_relaxed), g_bytes.load(std::memory_order_relaxed),
          g_made.load(std::memory_order_relaxed)};
}
