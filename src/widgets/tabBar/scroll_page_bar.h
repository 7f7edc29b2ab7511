#pragma once

#include "widgets/text_style.h"

#include <QLineF>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

// The position of a page view: a page number, fractional while the pages
// move; none while no page view is attached.
class PageController : public QObject {
    Q_OBJECT
public:
    explicit PageController(int initialPage = 0, QObject *parent = nullptr)
        : QObject(parent), initialPage_(initialPage) {}

    int initialPage() const { return initialPage_; }
    bool isAttached() const { return page_.has_value(); }
    std::optional<double> page() const { return page_; }
    // The page view reports where it stands (none: detached).
    void setPage(std::optional<double> page);
    // Moves the page view to a page at once, without animation.
    void jumpToPage(int page) { setPage(double(page)); }

Q_SIGNALS:
    void changed();

private:
    int initialPage_;
    std::optional<double> page_;
};

struct IndicatorEffect {
    double dotWidth = 40;
    double dotHeight = 20;
    double spacing = 20;
    QSizeF calculateSize(int count) const;
};

struct ExScrollingDotsEffect : IndicatorEffect {
    QStringList labels;
    int maxVisibleDots = 3;
};

// One label slot as the strip draws it.
struct DotSlot {
    int index = 0;
    QRectF box;
    bool current = false;
    TextStyle style;
};

// Draws the labels of the pages near the current one, the current one in the
// middle wherever there are labels on both sides, and its underline.
struct ScrollingDotsWithFixedCenterPainter {
    ExScrollingDotsEffect effect;
    double offset = 0;
    int count = 0;

    double centre() const;
    QList<DotSlot> visibleSlots(const QSizeF &size) const;
    QLineF underline(const QSizeF &size) const;
    void paint(QPainter &p, const QSizeF &size) const;
};

struct ScrollPageBarArgs {
    PageController *controller = nullptr;
    int itemCount = 0;
    double itemWidth = 40;
    int maxVisible = 3;
    std::function<void(int)> onPageSelected;
    double spacing = 20;
    QStringList labels;
};

// A strip of page labels that follows a page view; tapping a label jumps to
// its page.
class ScrollPageBar : public QWidget {
    Q_OBJECT
public:
    explicit ScrollPageBar(ScrollPageBarArgs args, QWidget *parent = nullptr);

    std::optional<int> lastPage() const { return lastPage_; }
    ScrollingDotsWithFixedCenterPainter painter() const;
    // The painted area inside the bar.
    QRectF paintedRect() const;
    // A press at x from the bar's left edge.
    void tapAt(double x);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    double offset();
    ScrollPageBarArgs args_;
    std::optional<int> lastPage_;
    double offset_ = 0;
};
