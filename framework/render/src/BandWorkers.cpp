// The band workers (see BandWorkers.h).
#include "BandWorkers.h"

#include "fw/Log.h"

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define QV_RENDER_THREADS 0
#else
#define QV_RENDER_THREADS 1
#endif

#if QV_RENDER_THREADS
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace fw::render {

#if QV_RENDER_THREADS

namespace {

// Workers 1..kMaxBands-1; worker i draws band i of each box that has one.
class Pool {
public:
    ~Pool() {
        {
            // The flag changes under the mutex, so a worker that has just tested its wait
            // condition cannot miss the wake-up and leave join() hanging.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_start.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

    void run(int bands, const std::function<void(int)>& band) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Threads are added only up to the largest box so far: a first run of 4 bands starts
        // workers 1, 2 and 3, and a later run of 2 uses worker 1 alone.
        while (int(m_threads.size()) < bands - 1) {
            const int index = int(m_threads.size()) + 1;
            m_threads.emplace_back([this, index] { work(index); });
        }
        m_band = &band;
        m_bands = bands;
        m_pending = bands - 1;
        ++m_generation;
        lock.unlock();
        m_start.notify_all();
        band(0);
        lock.lock();
        // `band` belongs to the caller and workers hold only a pointer to it, so run must not
        // return before the last of them is done.
        m_done.wait(lock, [&] { return m_pending == 0; });
        m_band = nullptr;
    }

private:
    void work(int index) {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // Comparing generations lets a worker take a box once, however often it wakes.
            m_start.wait(lock, [&] { return m_stopping || m_generation != seen; });
            if (m_stopping) return;
            seen = m_generation;
            // A worker without a band here was not counted in m_pending, so it must not decrement
            // it.
            if (index >= m_bands) continue;
            const std::function<void(int)>* band = m_band;
            // Unlocked while drawing, or the bands would run one after another.
            lock.unlock();
            (*band)(index);
            lock.lock();
            if (--m_pending == 0) m_done.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_start, m_done;
    std::vector<std::thread> m_threads;
    const std::function<void(int)>* m_band = nullptr;
    int m_bands = 0;
    int m_pending = 0;
    uint64_t m_generation = 0;
    bool m_stopping = false;
};

// One box at a time: two renderers on two threads share the pool by turns.
std::mutex g_runGuard;

}  // namespace

void runBands(int bands, const std::function<void(int)>& band) {
    FW_ASSERT(bands >= 1 && bands <= kMaxBands, "between one and kMaxBands bands");
    if (bands == 1) {
        band(0);
        return;
    }
    static Pool pool;
    // The pool has room for one job, so a second caller waits here; a band must not itself call
    // runBands with several bands, as it would wait forever.
    std::lock_guard<std::mutex> lock(g_runGuard);
    pool.run(bands, band);
}

#else

void runBands(int bands, const std::function<void(int)>& band) {
    FW_ASSERT(bands >= 1 && bands <= kMaxBands, "between one and kMaxBands bands");
    for (int i = 0; i < bands; ++i) band(i);
}

#endif

}  // namespace fw::render
