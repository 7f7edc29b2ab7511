#pragma once

#include <QList>
#include <optional>

// The change-following pattern of every part of the grid on screen: on each
// change event the part recomputes the few values it shows through `update`,
// and is repainted only when one of them differs from what it showed.
class MosraStateWithChange {
public:
    virtual ~MosraStateWithChange() = default;

    // Answers newValue; marks a change when nothing was recorded yet, or
    // (while no change is marked) when the values differ.
    template <class T, class Eq>
    const T &update(std::optional<T> &stored, T newValue, Eq equal) {
        if (!stored || (!changed_ && !equal(*stored, newValue)))
            changed_ = true;
        stored = std::move(newValue);
        return *stored;
    }
    template <class T>
    const T &update(std::optional<T> &stored, T newValue) {
        return update(stored, std::move(newValue), [](const T &a, const T &b) { return a == b; });
    }

    // Whether the part must be drawn again. Before the grid's first layout
    // the mark is kept, so the first event after it repaints.
    bool takeChanged(bool laidOut) {
        if (!laidOut || !changed_)
            return false;
        changed_ = false;
        return true;
    }
    bool changed() const { return changed_; }

private:
    bool changed_ = false;
};

// Element-by-element comparison of shared lists (by identity of the items).
template <class T>
bool sameElements(const QList<T> &a, const QList<T> &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
