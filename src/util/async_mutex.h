#pragma once

#include <coroutine>
#include <deque>

// A lock for coroutines on the UI thread: a waiter suspends instead of blocking,
// and is resumed from the event loop when the holder unlocks.
class AsyncMutex {
public:
    struct Awaiter {
        AsyncMutex &mutex;
        bool await_ready() noexcept {
            if (mutex.locked_)
                return false;
            mutex.locked_ = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) { mutex.waiters_.push_back(h); }
        void await_resume() noexcept {}
    };

    Awaiter lock() { return Awaiter{*this}; }
    // Hands the lock to the next waiter, if any.
    void unlock();
    bool isLocked() const { return locked_; }

private:
    bool locked_ = false;
    std::deque<std::coroutine_handle<>> waiters_;
};
