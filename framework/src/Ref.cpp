// Reference counting and the autorelease pool.
#include "fw/Ref.h"

#include "fw/Log.h"

namespace fw {

namespace {
size_t g_liveRefs = 0;
}

Ref::Ref() { ++g_liveRefs; }

Ref::~Ref() { --g_liveRefs; }

void Ref::retain() {
    FW_ASSERT(m_referenceCount > 0, "retain of a released object");
    ++m_referenceCount;
}

void Ref::release() {
    FW_ASSERT(m_referenceCount > 0, "release of a released object");
    if (--m_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

size_t Ref::liveCount() { return g_liveRefs; }

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool* pool = new AutoreleasePool();  // never destroyed: objects may outlive static teardown
    return *pool;
}

void AutoreleasePool::add(Ref* object) {
    FW_ASSERT(object != nullptr, "autorelease of null");
    m_objects.push_back(object);
}

void AutoreleasePool::drain() {
    // Objects autoreleased by the destructors that run here go into a fresh list for the next drain
    // (the previous drain's list: a frame's worth of room without growing it again).
    std::vector<Ref*> objects = std::move(m_spare);
    objects.clear();
    objects.swap(m_objects);
    for (Ref* o : objects) o->release();
    objects.clear();
    if (objects.capacity() > m_spare.capacity()) m_spare = std::move(objects);
}

}  // namespace fw
