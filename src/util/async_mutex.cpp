#include "util/async_mutex.h"

#include <QTimer>

void AsyncMutex::unlock() {
    if (waiters_.empty()) {
        locked_ = false;
        return;
    }
    // The lock stays taken and passes to the next waiter; resuming it from the
    // event loop keeps the holder's stack from growing with each hand-over.
    auto next = waiters_.front();
    waiters_.pop_front();
    QTimer::singleShot(0, [next] { next.resume(); });
}
