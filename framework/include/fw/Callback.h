// Callbacks bound to member functions.
//
// Timers, menu items and call-back actions take a target object and one of its member functions, the
// way the game names them (`schedule(&GameScene::isFail, 0.2f)`). A CallbackKey identifies the pair so that
// the same member can later be unscheduled, also from inside the callback itself.
#pragma once

#include <array>
#include <cstring>
#include <functional>

namespace fw {

class Ref;
class Node;

struct CallbackKey {
    const void* target = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> member{};

    bool operator==(const CallbackKey& o) const { return target == o.target && member == o.member; }
    bool operator!=(const CallbackKey& o) const { return !(*this == o); }

    template <class T, class F>
    static CallbackKey of(const T* target, F member) {
        static_assert(sizeof(F) <= 2 * sizeof(void*), "member pointer too large");
        CallbackKey k;
        k.target = static_cast<const void*>(target);
        std::memcpy(k.member.data(), &member, sizeof(F));
        return k;
    }
};

using TimerFn = std::function<void(float dt)>;
using MenuFn = std::function<void(Ref* sender)>;
using NodeFn = std::function<void(Node* node)>;
using VoidFn = std::function<void()>;

}  // namespace fw
