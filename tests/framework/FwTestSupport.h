// Shared fixture for tests that drive the framework: a headless-like platform (virtual clock, no
// renderer, no audio, no host), a clean director before and after every case, and helpers that run
// frames and queue input.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fw/fw.h"

namespace fwtest {

class FwTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::Platform p;
        p.name = "test";
        m_clock = std::make_shared<fw::VirtualClock>();
        p.clock = m_clock;
        fw::setPlatform(p);
        fw::setLogSink(nullptr);
        fw::clearLog();
        director().reset();
        director().setDesignResolution(480, 800, fw::ResolutionPolicy::ExactFit);
        m_nodesAtStart = fw::Node::liveNodeCount();
    }

    void TearDown() override {
        director().reset();
        fw::setPlatform(fw::Platform());
    }

    static fw::Director& director() { return fw::Director::instance(); }

    // Runs n frames of the director's loop.
    static void runFrames(int n) {
        for (int i = 0; i < n; ++i) director().mainLoop();
    }

    // Runs a new empty scene and returns it (the director holds it).
    static fw::Scene* runEmptyScene() {
        fw::Scene* s = fw::Scene::create();
        director().runWithScene(s);
        return s;
    }

    static void push(fw::InputEvent::Type type, float x = 0, float y = 0) {
        fw::InputEvent e;
        e.type = type;
        e.point = fw::Vec2(x, y);
        fw::eventQueue().push(e);
    }
    static void down(float x, float y) { push(fw::InputEvent::Type::TouchDown, x, y); }
    static void move(float x, float y) { push(fw::InputEvent::Type::TouchMove, x, y); }
    static void up(float x, float y) { push(fw::InputEvent::Type::TouchUp, x, y); }
    static void cancel(float x, float y) { push(fw::InputEvent::Type::TouchCancel, x, y); }
    static void back() { push(fw::InputEvent::Type::Back); }
    // down, one frame, up, one frame: the whole tap has been handled when this returns.
    static void tap(float x, float y) {
        down(x, y);
        runFrames(1);
        up(x, y);
        runFrames(1);
    }

    // Nodes made during the case that are still alive (after the pool is drained).
    size_t nodesLeft() const {
        fw::AutoreleasePool::instance().drain();
        return fw::Node::liveNodeCount() - m_nodesAtStart;
    }

    std::shared_ptr<fw::VirtualClock> m_clock;
    size_t m_nodesAtStart = 0;
    // For ProbeNodes to write to: outlives the director's reset in TearDown.
    std::vector<std::string> journal;
};

// A node with a content size (stands in for a picture) that records what happens to it.
class ProbeNode : public fw::Node {
public:
    static ProbeNode* create(const std::string& name, std::vector<std::string>* journal = nullptr,
                             fw::Size size = fw::Size(0, 0)) {
        ProbeNode* n = new ProbeNode();
        n->init();
        n->m_name = name;
        n->m_journal = journal;
        n->setContentSize(size);
        n->autorelease();
        return n;
    }
    void onEnter() override {
        fw::Node::onEnter();
        note("enter");
    }
    void onExit() override {
        fw::Node::onExit();
        note("exit");
    }
    void cleanup() override {
        fw::Node::cleanup();
        note("cleanup");
    }
    void draw(fw::DrawList& list, const fw::Affine& world, float opacity) override {
        lastOpacity = opacity;
        note("draw");
        fw::DrawCommand c;
        c.corners[0] = world.apply(fw::Vec2(0, 0));
        c.corners[1] = world.apply(fw::Vec2(m_contentSize.width, 0));
        c.corners[2] = world.apply(fw::Vec2(m_contentSize.width, m_contentSize.height));
        c.corners[3] = world.apply(fw::Vec2(0, m_contentSize.height));
        c.color.a = uint8_t(opacity * 255.f + 0.5f);
        list.add(c);
    }
    void tick(float) {
        ++ticks;
        if (onTick) onTick();
    }
    void called(fw::Node*) { ++calls; }

    std::function<void()> onTick;
    int ticks = 0;
    int calls = 0;
    float lastOpacity = -1;

private:
    void note(const std::string& what) {
        if (m_journal) m_journal->push_back(m_name + "." + what);
    }
    std::string m_name;
    std::vector<std::string>* m_journal = nullptr;
};

}  // namespace fwtest
