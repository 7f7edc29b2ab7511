/*
 * Resizes one item in a row and lets its neighbours absorb the change, so that the sum of the
 * sizes stays the same. The base class finds the main item and reaches sizes through the caller's
 * callbacks; the push-and-pull subclass decides who gives and who takes. Construction changes no
 * size: the caller gets the object from the helper, then calls update(), whose result tells
 * whether sizes were written.
 */
#pragma once

#include "widgets/grid/mosra_grid/model/mosra_grid_configuration.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// One resize over items of any kind, in display order: the main item changes
// by `offset`, the others give or take the room.
template <class T>
class MosraResize {
public:
    // All four must be set, as they are called without a check, isMainItem already in the
    // constructor. The setter gets a const item, so T is expected to be a handle to whatever holds
    // the size.
    struct Access {
        std::function<bool(const T &)> isMainItem{};
        std::function<double(const T &)> getItemSize{};
        std::function<double(const T &)> getItemMinSize{};
        std::function<void(const T &, double)> setItemSize{};
    };

    MosraResize(QList<T> items, double offset, Access access)
        : items(std::move(items)), offset(offset), a_(std::move(access)) {
        // The parameter of the same name has been moved from, hence this->items. The first match
        // wins; without one mainIdx_ stays -1 and mainItem() must not be called.
        for (qsizetype i = 0; i < this->items.size(); ++i)
            if (a_.isMainItem(this->items[i])) {
                mainIdx_ = i;
                break;
            }
    }
    virtual ~MosraResize() = default;

    // Whether any size changed.
    virtual bool update() = 0;

    bool hasMainItem() const { return mainIdx_ >= 0; }
    const T &mainItem() const { return items[mainIdx_]; }
    std::optional<T> getFirstItemPositive() const {
        return mainIdx_ >= 0 && mainIdx_ + 1 < items.size() ? std::optional<T>(items[mainIdx_ + 1]) : std::nullopt;
    }
    std::optional<T> getFirstItemNegative() const {
        return mainIdx_ > 0 ? std::optional<T>(items[mainIdx_ - 1]) : std::nullopt;
    }
    bool isFirstMain() const { return mainIdx_ == 0; }
    bool isLastMain() const { return mainIdx_ >= 0 && mainIdx_ == items.size() - 1; }

    const QList<T> items;
    const double offset;

protected:
    double size(const T &t) const { return a_.getItemSize(t); }
    double minSize(const T &t) const { return a_.getItemMinSize(t); }
    void setSize(const T &t, double s) const { a_.setItemSize(t, s); }
    bool isWide(const T &t) const { return size(t) > minSize(t); }
    // Walks the wide items after (step +1) or before (step -1) the main item,
    // nearest first, testing each only when it is reached; `visit` answers
    // whether to go on.
    template <class F>
    void iterateWide(int step, F visit) const {
        for (qsizetype i = mainIdx_ + step; i >= 0 && i < items.size(); i += step)
            if (isWide(items[i]) && !visit(items[i]))
                return;
    }

    qsizetype mainIdx_ = -1;

private:
    Access a_{};
};

template <class T>
class MosraResizePushAndPull : public MosraResize<T> {
public:
    using MosraResize<T>::MosraResize;

    bool update() override {
        if (!this->hasMainItem() || this->offset == 0)
            return false;
        const T &main = this->mainItem();
        const double sz = this->size(main), mn = this->minSize(main);
        const double newMain = std::max(sz + this->offset, mn);

        if (this->offset > 0) {
            double rest = this->offset;
            // Each item gives what it has above its minimum, until the need is met. For +50 with
            // following items of 80 (minimum 60) and 100 (minimum 60), they give 20 and 30. Items
            // before the main one are asked only for what is still missing.
            auto take = [&](const T &t) {
                const double give = std::min(this->size(t) - this->minSize(t), rest);
                this->setSize(t, this->size(t) - give);
                rest -= give;
                return rest > 0;
            };
            this->iterateWide(+1, take);
            if (rest > 0)
                this->iterateWide(-1, take);
            if (rest <= 0) {
                this->setSize(main, sz + this->offset);
                return true;
            }
            // Nobody could give, so nothing was written. Otherwise the main item grows by just the
            // room collected: 20 found of 50 wanted adds 20.
            if (rest == this->offset)
                return false;
            this->setSize(main, sz + (this->offset - rest));
            return true;
        }

        const double want = std::abs(this->offset);
        if (!this->isFirstMain() && !this->isLastMain()) {
            // What the main item cannot give itself is asked of the items before it. With -50, a
            // main item of 100 (minimum 80) gives 20, which leaves 30 for them.
            double rest = want - (sz - newMain);
            if (rest > 0) {
                this->iterateWide(-1, [&](const T &t) {
                    const double give = std::min(this->size(t) - this->minSize(t), rest);
                    this->setSize(t, this->size(t) - give);
                    rest -= give;
                    return rest > 0;
                });
            }
            if (newMain == sz && rest == want)
                return false;
            this->setSize(main, newMain);
            // Keep the optional: a reference into the temporary would dangle.
            const std::optional<T> next = this->getFirstItemPositive();
            // The next item gains all the room that was freed: if 20 of the 50 wanted could not be
            // found, it grows by 30.
            this->setSize(*next, this->size(*next) + (want - std::max(rest, 0.0)));
            return true;
        }

        // At either end only the main item's own shrink counts, and its one neighbour takes it;
        // items further off are not pushed. A lone item has no neighbour and keeps its size.
        if (newMain == sz)
            return false;
        const auto neighbour = this->isFirstMain() ? this->getFirstItemPositive() : this->getFirstItemNegative();
        if (!neighbour)
            return false;
        this->setSize(main, newMain);
        this->setSize(*neighbour, this->size(*neighbour) + (sz - newMain));
        return true;
    }
};

class MosraResizeHelper {
public:
    template <class T>
    static std::unique_ptr<MosraResize<T>> items(double offset, QList<T> items, typename MosraResize<T>::Access access,
                                                 MosraResizeMode mode) {
        // Only push-and-pull moves other items, so any other mode is a caller's error and throws.
        if (mode != MosraResizeMode::pushAndPull)
            throw std::logic_error("Cannot be called with Mode set to none, normal.");
        return std::make_unique<MosraResizePushAndPull<T>>(std::move(items), offset, std::move(access));
    }
};
