// Replaces the global operator new of a benchmark, to count every heap allocation: the
// per-sample and per-row paths should make none.
#include <atomic>
#include <cstdlib>
#include <new>

#include "bench_support.h"

namespace {
std::atomic<int64_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int64_t bench::AllocationCount() { return g_allocations.load(); }
