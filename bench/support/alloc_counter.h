// Heap allocations counted by the benchmarks: every program links
// alloc_counter.cpp, whose replacements count each operator new and each
// malloc, calloc, realloc and aligned allocation (the libraries' too).
#pragma once

namespace bench {

// Allocations since the program started.
long long Allocations();
// While on, every allocation also writes its backtrace to standard error
// (addresses to read with addr2line on the benchmark program).
void TraceAllocations(bool on);

}  // namespace bench
