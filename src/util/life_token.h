#pragma once

#include <memory>

// Lets a coroutine of an object that may die while it waits (a model owned by a
// screen that closes meanwhile) stop instead of writing into freed memory:
// take `watch()` before the first co_await, test `expired()` after each. Every
// object has a token of its own: copying or moving it makes a new one.
class LifeToken {
public:
    LifeToken() = default;
    LifeToken(const LifeToken &) {}
    LifeToken &operator=(const LifeToken &) { return *this; }

    std::weak_ptr<const char> watch() const { return alive_; }

private:
    std::shared_ptr<const char> alive_ = std::make_shared<const char>();
};
