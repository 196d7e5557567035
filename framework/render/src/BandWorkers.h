// A small pool of threads that draw the bands of one large box together: started on first need, kept
// for the life of the process (no thread is made per frame), each waiting for the next box.
#pragma once

#include <functional>

namespace fw::render {

// Calls band(i) for i in 0..bands-1, band 0 on this thread and the others on the pool's threads, and
// returns when every band is done. At most kMaxBands bands; without threads (a build that has none)
// every band runs here, in order.
inline constexpr int kMaxBands = 8;
void runBands(int bands, const std::function<void(int)>& band);

}  // namespace fw::render
