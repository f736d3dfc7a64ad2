// Heap allocations counted by the benchmarks: every program links
// alloc_counter.cpp, whose replacement operators count each operator new.
#pragma once

namespace bench {

// Allocations since the program started.
long long Allocations();

}  // namespace bench
