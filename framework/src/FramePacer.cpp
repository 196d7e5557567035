// Game frames as real time brings them due (see FramePacer.h).
#include "fw/FramePacer.h"

#include <algorithm>

namespace fw {

void FramePacer::restart(double now) {
    m_last = now;
    m_owed = kFrameInterval;
    m_started = true;
}

void FramePacer::skipTo(double now) {
    m_last = now;
    m_owed = 0;
    m_started = true;
}

int FramePacer::framesDue(double now) {
    if (!m_started) restart(now);
    m_owed += std::max(0.0, now - m_last);
    m_last = now;
    int due = int((m_owed + kEarlySeconds) / kFrameInterval);
    if (due > kMaxFramesAtOnce) {
        m_owed = 0;
        return kMaxFramesAtOnce;
    }
    m_owed -= due * kFrameInterval;  // a frame run a little early is owed a little less later
    return due;
}

}  // namespace fw
