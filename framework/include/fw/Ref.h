// Reference counting and the autorelease pool.
//
// Every framework object derives from Ref. A new object has one reference, owned by whoever made it.
// The factory convention used everywhere:
//
//     static Foo* create(args) {
//         Foo* p = new (std::nothrow) Foo();
//         if (p && p->init(args)) { p->autorelease(); return p; }
//         delete p;            // or p->release()
//         return nullptr;
//     }
//
// autorelease() hands the creator's reference to the pool, which releases it after the current frame;
// a parent's addChild() retains, so a node that is added somewhere survives the drain. Nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fw {

class Ref {
public:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; the object deletes itself when none is left.
    void release();
    // Puts the reference into the current autorelease pool; returns this.
    Ref* autorelease();
    int referenceCount() const { return m_referenceCount; }

    // Objects alive right now (for leak checks between scenes).
    static size_t liveCount();

private:
    int m_referenceCount = 1;
};

// A pool of pending releases; the director drains it after every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object);
    // Releases every pooled reference (objects added while draining wait for the next drain).
    void drain();
    size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
    std::vector<Ref*> m_spare;  // the last drained list, empty, kept for its memory
};

// Keeps a reference for its lifetime (used where framework code must hold an object across a callback).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    explicit RefPtr(T* p) : m_p(p) {
        if (m_p) m_p->retain();
    }
    RefPtr(const RefPtr& o) : m_p(o.m_p) {
        if (m_p) m_p->retain();
    }
    RefPtr& operator=(const RefPtr& o) {
        reset(o.m_p);
        return *this;
    }
    ~RefPtr() {
        if (m_p) m_p->release();
    }
    void reset(T* p = nullptr) {
        if (p) p->retain();
        if (m_p) m_p->release();
        m_p = p;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// The end of a create(): runs init() on a freshly allocated object and hands it to the autorelease pool;
// deletes it and yields null when the allocation or init() failed.
template <class T>
T* autoreleaseIfInit(T* fresh) {
    if (!fresh) return nullptr;
    if (!fresh->init()) {
        delete fresh;
        return nullptr;
    }
    fresh->autorelease();
    return fresh;
}

}  // namespace fw
