#pragma once

#include <QtGlobal>
#include <atomic>

// A stamp that changes with every change of the store that holds it, unique
// across stores: a copy gets a stamp of its own, so what was worked out from
// one store is never taken for another's.
class SandboxRevision {
public:
    SandboxRevision() : value_(next()) {}
    SandboxRevision(const SandboxRevision &) : value_(next()) {}
    SandboxRevision &operator=(const SandboxRevision &) {
        value_ = next();
        return *this;
    }
    void touch() { value_ = next(); }
    quint64 value() const { return value_; }

private:
    static quint64 next() {
        static std::atomic<quint64> counter{0};
        return ++counter;
    }
    quint64 value_;
};
