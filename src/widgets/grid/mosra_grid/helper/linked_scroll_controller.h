#pragma once

#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class LinkedScrollController;
class LinkedScrollControllerGroup;
class LinkedScrollPosition;
class QVariantAnimation;

enum class ScrollDirection { idle, forward, reverse };

// Put on a position that other positions are moving.
class LinkedScrollActivity {
public:
    explicit LinkedScrollActivity(LinkedScrollPosition *delegate) : delegate(delegate) {}
    ~LinkedScrollActivity();
    // The drivers' common direction: the first's, or idle when they disagree.
    ScrollDirection commonDirection() const;

    LinkedScrollPosition *const delegate;
    QSet<LinkedScrollPosition *> drivers;
};

// The scroll position of one scrolling view: its offset (pixels), its
// extents and its viewport, as the view reports them.
class LinkedScrollPosition : public QObject {
    Q_OBJECT
public:
    LinkedScrollPosition(LinkedScrollController *owner, double pixels);
    ~LinkedScrollPosition() override;

    LinkedScrollController *owner() const { return owner_; }
    double pixels() const { return pixels_; }
    double minScrollExtent() const { return min_; }
    double maxScrollExtent() const { return max_; }
    bool hasContentDimensions() const { return hasContent_; }
    std::optional<double> viewportDimension() const { return viewport_; }
    bool viewportChanged() const { return viewportChanged_; }
    ScrollDirection userScrollDirection() const { return direction_; }

    // What the view measured. Content changes never move the offset.
    void applyContentDimensions(double minScrollExtent, double maxScrollExtent);
    void applyViewportDimension(double value);
    void clearViewportChanged() { viewportChanged_ = false; }
    void updateUserScrollDirection(ScrollDirection direction);

    // A drag, wheel or fling step: moves this position and every linked one,
    // kept within the extents; answers the overscroll.
    double setPixels(double value);
    // A jump of this position and every linked one.
    void forcePixels(double value);
    void jumpTo(double value);
    void animateTo(double value, int durationMs, const QEasingCurve &curve, std::function<void()> done = {});
    bool isAnimating() const;
    // This position starts an activity of its own (a drag, a jump): it stops
    // driving others and being driven.
    void beginActivity();

    // Moves only this position.
    double setPixelsPlain(double value);
    void forcePixelsPlain(double value);

    QString toString() const;

    // Activities this position drives on others.
    QSet<LinkedScrollActivity *> peerActivities;
    // The activity by which others drive this position, if any.
    std::unique_ptr<LinkedScrollActivity> linkedActivity;

Q_SIGNALS:
    void changed();

private:
    void stopAnimation();

    LinkedScrollController *owner_;
    double pixels_;
    double min_ = 0, max_ = 0;
    bool hasContent_ = false;
    std::optional<double> viewport_;
    bool viewportChanged_ = false;
    ScrollDirection direction_ = ScrollDirection::idle;
    QPointer<QVariantAnimation> animation_;
};

// One scroll controller of a group, handed to one scrolling view.
class LinkedScrollController : public QObject {
    Q_OBJECT
public:
    LinkedScrollController(LinkedScrollControllerGroup *group, double initialOffset);
    ~LinkedScrollController() override;

    LinkedScrollControllerGroup *group() const { return group_; }
    double initialScrollOffset() const;

    // The view is laid out: a position at the initial offset.
    LinkedScrollPosition *attach();
    void detach(LinkedScrollPosition *position);
    bool hasClients() const { return !positions_.isEmpty(); }
    const QList<LinkedScrollPosition *> &positions() const { return positions_; }
    // The single position (the first one); nullptr when none.
    LinkedScrollPosition *position() const { return positions_.isEmpty() ? nullptr : positions_.first(); }
    double offset() const { return position() ? position()->pixels() : 0; }

    void jumpTo(double value);
    void animateTo(double value, int durationMs, const QEasingCurve &curve, std::function<void()> done = {});

    bool canLinkWithPeers() const;
    QList<LinkedScrollActivity *> linkWithPeers(LinkedScrollPosition *driver);
    QList<LinkedScrollActivity *> link(LinkedScrollPosition *driver);

    // Leaves the group and goes away.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    QPointer<LinkedScrollControllerGroup> group_;
    double initialOffset_;
    QList<LinkedScrollPosition *> positions_;
};

// Hands out controllers whose offsets always agree.
class LinkedScrollControllerGroup : public QObject {
    Q_OBJECT
public:
    explicit LinkedScrollControllerGroup(QObject *parent = nullptr);
    ~LinkedScrollControllerGroup() override;

    LinkedScrollController *addAndGet();
    // Attached controllers, in creation order.
    QList<LinkedScrollController *> attachedControllers() const;
    bool hasAttached() const { return !attachedControllers().isEmpty(); }
    // The first attached controller's offset; 0 when none is attached.
    double offset() const;

    QMetaObject::Connection addOffsetChangedListener(std::function<void()> listener);
    void removeOffsetChangedListener(const QMetaObject::Connection &connection) { disconnect(connection); }

    void jumpTo(double value);
    void animateTo(double value, std::function<void()> done = {});
    // Content changed without a scroll.
    void notifyListeners();
    void applyViewportDimension(double value);

    static QEasingCurve easeCurve();

Q_SIGNALS:
    // Only real changes of the offset.
    void offsetChanged();
    // Content changed without a scroll (notifyListeners).
    void contentChanged();

private:
    friend class LinkedScrollController;
    void controllerChanged();
    void remove(LinkedScrollController *controller);

    QList<LinkedScrollController *> controllers_;
    std::optional<double> lastReported_;
};
