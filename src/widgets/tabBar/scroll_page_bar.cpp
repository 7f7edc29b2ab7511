/*
 * Shows a window of page labels with an underline that follows the page view, and turns presses
 * into page jumps. PageController announces a changed page; the bar then calls offset(), which
 * also detects a newly selected page and reports it, and stores the result in offset_. Painting
 * builds a painter from that copy: centre() picks the slot index in the middle, visibleSlots()
 * places the labels around it and underline() the line. tapAt() computes the first slot
 * separately, so a change to centre() concerns it too.
 */
#include "widgets/tabBar/scroll_page_bar.h"

#include "util/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>
#include <cmath>

void PageController::setPage(std::optional<double> page) {
    if (page == page_)
        return;
    page_ = page;
    Q_EMIT changed();
}

QSizeF IndicatorEffect::calculateSize(int count) const {
    return QSizeF(count * dotWidth + std::max(0, count - 1) * spacing, dotHeight);
}

// The result is a slot index, fractional while the strip scrolls. With 10 pages and 5 visible,
// pages 0 to 2 give 2, so the strip rests at its start; pages 7 to 9 give 7, so it rests at its
// end; around pages 4 and 5 it follows the offset.
double ScrollingDotsWithFixedCenterPainter::centre() const {
    const int current = int(std::lround(offset));
    const int maxVisible = effect.maxVisibleDots;
    const int half = maxVisible / 2;
    const int reach = half + 1;
    if (count == maxVisible)
        return (maxVisible - 1) / 2.0;
    if (current < maxVisible - 1)
        return std::max(current, half);
    if (current > count - maxVisible)
        return std::min(current, count - reach);
    return offset; // scrolls along with the pages
}

QList<DotSlot> ScrollingDotsWithFixedCenterPainter::visibleSlots(const QSizeF &size) const {
    const int current = int(std::lround(offset));
    const int reach = effect.maxVisibleDots / 2 + 1;
    const double c = centre();
    const double step = effect.dotWidth + effect.spacing;
    const double start = size.width() / 2 - c * step;
    const bool scrolling = int(std::lround(c)) == current;
    QList<DotSlot> out;
    for (int i = 0; i < count; ++i) {
        if (!(c - reach < i && i < c + reach))
            continue;
        const double x = start + step * i;
        DotSlot s{i, QRectF(x - effect.dotWidth / 2, size.height() / 2 - 10, effect.dotWidth, 20), i == current, {}};
        if (s.current) {
            s.style = TST::primaryBold();
        } else {
            // Example with 10 pages, 5 visible and offset 4.2: slots 2 to 7 are let in, and slot
            // 7, three away from the current page 4, gets alpha 51, a fifth of full strength. On
            // page 0 the centre is 2, so scrolling is false and the far labels stay solid.
            QColor grey = KitColor::secondaryText();
            // The label at the far edge comes and goes with the pages.
            if (std::abs(i - current) >= reach && scrolling)
                grey.setAlpha(int(std::lround(255 * std::abs(current - offset))));
            s.style = TextStyle{.fontSize = 13.6, .fontWeight = 400, .color = grey};
        }
        out.append(s);
    }
    return out;
}

QLineF ScrollingDotsWithFixedCenterPainter::underline(const QSizeF &size) const {
    const int current = int(std::lround(offset));
    for (const DotSlot &s : visibleSlots(size)) {
        if (!s.current)
            continue;
        // Doubled because the current page changes half-way. At offset 2.25 the right end has
        // moved out by half a step; at 2.5 the current page becomes 3 and the line spans both
        // slots from the other side, so it does not jump.
        const double d = (offset - current) * 2;
        const double t = d * (effect.dotWidth + effect.spacing);
        const double y = 28;
        // Stretches towards the page the view is moving to.
        if (d > 0)
            return QLineF(s.box.left() + 10, y, s.box.right() + t - 10, y);
        return QLineF(s.box.left() + t + 10, y, s.box.right() - 10, y);
    }
    return QLineF();
}

void ScrollingDotsWithFixedCenterPainter::paint(QPainter &p, const QSizeF &size) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QLineF line = underline(size);
    if (!line.isNull()) {
        p.setPen(QPen(RGB::primary, 2));
        p.drawLine(line);
    }
    if (!effect.labels.isEmpty()) {
        for (const DotSlot &s : visibleSlots(size)) {
            // There may be fewer labels than pages.
            if (s.index >= effect.labels.size())
                continue;
            QFont f = fontFor(s.style, p.font());
            p.setFont(f);
            p.setPen(s.style.color.value_or(ThemeColor::text()));
            QRectF r = s.box;
            r.moveTop(r.top() - (s.current ? 2 : 0));
            r.setHeight(QFontMetricsF(f).height() + 4);
            p.drawText(r, effect.labels[s.index], QTextOption(Qt::AlignHCenter | Qt::AlignTop));
        }
    }
    p.restore();
}

// ---- ScrollPageBar ----

ScrollPageBar::ScrollPageBar(ScrollPageBarArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    if (args_.controller)
        connect(args_.controller, &PageController::changed, this, [this] {
            offset_ = offset();
            update();
        });
    offset_ = offset();
    setFixedWidth(int(std::lround((args_.itemWidth + args_.spacing) * args_.maxVisible)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize ScrollPageBar::sizeHint() const {
    return QSize(int(std::lround((args_.itemWidth + args_.spacing) * args_.maxVisible)), 36);
}

double ScrollPageBar::offset() {
    if (!args_.controller)
        return 0;
    const std::optional<double> page = args_.controller->page();
    if (!page)
        return args_.controller->initialPage();
    // The first page seen is only remembered, not reported. After that a page counts as new once
    // it is more than half a page away: from 2, a page of 2.4 changes nothing and 2.6 reports 3.
    if (!lastPage_) {
        lastPage_ = int(std::lround(*page));
    } else if (std::abs(*page - *lastPage_) > 0.5) {
        lastPage_ = int(std::lround(*page));
        if (args_.onPageSelected)
            args_.onPageSelected(*lastPage_);
    }
    return *page;
}

ScrollingDotsWithFixedCenterPainter ScrollPageBar::painter() const {
    ExScrollingDotsEffect effect;
    effect.dotWidth = args_.itemWidth;
    effect.dotHeight = 20;
    effect.spacing = args_.spacing;
    effect.labels = args_.labels;
    effect.maxVisibleDots = args_.maxVisible;
    // Uses the stored copy, since offset() may call onPageSelected and must not run from painting.
    return {effect, offset_, args_.itemCount};
}

QRectF ScrollPageBar::paintedRect() const {
    const QSizeF full = painter().effect.calculateSize(args_.itemCount);
    const double w = std::min(full.width(), double(width()));
    return QRectF((width() - w) / 2, (height() - full.height()) / 2, w, full.height());
}

void ScrollPageBar::tapAt(double x) {
    PageController *c = args_.controller;
    if (!c || !c->isAttached())
        return;
    const int current = int(std::floor(*c->page()));
    const int half = args_.maxVisible / 2;
    const int slot = int(std::floor(x / (args_.itemWidth + args_.spacing)));
    // With 10 pages and 5 visible, page 6 starts the window at 4, so slot 3 is page 7; page 8 has
    // fewer than three pages after it, so the window is pinned at 5.
    const int first = args_.itemCount - current - 1 < half + 1 ? args_.itemCount - args_.maxVisible
                                                                : std::max(current - half, 0);
    const int target = first + slot;
    if (target == current || target < 0 || target >= args_.itemCount)
        return;
    // Reported here, once: the move that follows is not a new page.
    lastPage_ = target;
    c->jumpToPage(target);
    if (args_.onPageSelected)
        args_.onPageSelected(target);
}

void ScrollPageBar::mousePressEvent(QMouseEvent *e) {
    // Presses also reach what lies below.
    e->ignore();
    if (e->button() == Qt::LeftButton)
        tapAt(e->position().x());
}

void ScrollPageBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRectF r = paintedRect();
    p.translate(r.topLeft());
    painter().paint(p, r.size());
}
