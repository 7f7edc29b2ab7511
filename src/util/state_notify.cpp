/*
 * Delivers named events synchronously to the callbacks registered under each name. listen() keeps
 * one subscription per name and dynamic class, so a second screen of the same class replaces the
 * first, and cancel() matches by that class too.
 */
#include "util/state_notify.h"

#include <algorithm>
#include <typeinfo>

StateNotify &StateNotify::inst() {
    static StateNotify bus;
    return bus;
}

void StateNotify::listen(const QString &name, QObject *state, Callback callback) {
    if (!state)
        return;
    const std::type_index type(typeid(*state));
    auto &list = events_[name];
    // typeid gives the most derived class only once construction is complete; called from a base
    // constructor it would file the screen under the base.
    list.removeIf([&](const EventClass &e) { return e.type == type; });
    list.append(EventClass{QPointer<QObject>(state), type, std::move(callback)});
}

void StateNotify::publish(const QString &name, const QVariant &value) {
    auto it = events_.constFind(name);
    if (it == events_.constEnd())
        return;
    // Walk a copy: a callback may listen or cancel while we go. A subscription
    // cancelled by an earlier callback of this walk is not called any more.
    const QList<EventClass> snapshot = *it;
    for (const auto &sub : snapshot) {
        if (!sub.state)
            continue;
        const auto now = events_.constFind(name);
        // cancel() erases a name with its last subscription, so nobody is left to call.
        if (now == events_.constEnd())
            return;
        const bool stillThere = std::any_of(now->begin(), now->end(), [&](const EventClass &e) {
            return e.state == sub.state && e.type == sub.type;
        });
        if (stillThere && sub.callback)
            sub.callback(value);
    }
}

void StateNotify::cancel(const QString &name, QObject *state) {
    if (!state)
        return;
    auto it = events_.find(name);
    if (it == events_.end())
        return;
    const std::type_index type(typeid(*state));
    it->removeIf([&](const EventClass &e) { return e.type == type; });
    // hasEvent() relies on no empty list staying behind.
    if (it->isEmpty())
        events_.erase(it);
}
