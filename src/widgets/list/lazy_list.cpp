#include "widgets/list/lazy_list.h"

#include "widgets/list/measure.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <utility>

LazyList::LazyList(Builder builder, Args args, QWidget *parent)
    : QScrollArea(parent), builder_(std::move(builder)), args_(args) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("lazyListContent"));
    setWidget(content_);
    content_->setAutoFillBackground(false); // setWidget fills it
    // It paints nothing of its own and its rows are placed from the top: growing
    // by a page repaints what comes into sight, not the rows already shown.
    content_->setAttribute(Qt::WA_StaticContents);
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The end as the user reached it: rows measured on the way in may still
        // lengthen the list, which must not take the reach back.
        const QScrollBar *bar = verticalScrollBar();
        const bool atEnd = bar->maximum() > 0 && value >= bar->maximum();
        relayout();
        if (atEnd || (bar->maximum() > 0 && value >= bar->maximum()))
            Q_EMIT reachedEnd();
    });
}

QList<int> LazyList::builtRows() const {
    QList<int> rows = built_.keys();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void LazyList::setRowCount(int n) {
    n = std::max(0, n);
    for (int r : builtRows())
        if (r >= n)
            drop(r);
    for (int r = n; r < count_; ++r)
        setMeasured(r, -1);
    heights_.resize(n, -1);
    count_ = n;
    relayout();
}

void LazyList::reset(int n) {
    for (int r : builtRows())
        drop(r);
    count_ = std::max(0, n);
    heights_ = QList<int>(count_, -1);
    measuredSum_ = 0;
    measuredCount_ = 0;
    estimate_ = 40;
    verticalScrollBar()->setValue(0);
    relayout();
}

void LazyList::refreshRow(int row) {
    if (row < 0 || row >= count_)
        return;
    drop(row);
    setMeasured(row, -1);
    relayout();
}

void LazyList::refreshAll() {
    for (int r : builtRows()) {
        drop(r);
        setMeasured(r, -1);
    }
    relayout();
}

void LazyList::setFooter(QWidget *footer) {
    if (footer_ == footer)
        return;
    if (footer_) {
        footer_->hide();
        footer_->setParent(nullptr);
        footer_->deleteLater();
    }
    footer_ = footer;
    if (footer) {
        footerDirty_ = true;
        footer->setParent(content_);
        footer->installEventFilter(this);
        footer->show();
    }
    relayout();
}

void LazyList::setHeader(QWidget *header) {
    if (header_ == header)
        return;
    if (header_) {
        header_->hide();
        header_->setParent(nullptr);
        header_->deleteLater();
    }
    header_ = header;
    headerDirty_ = true;
    if (header) {
        header->setParent(content_);
        header->installEventFilter(this);
        header->show();
    }
    relayout();
}

// A header or footer whose content changed its height moves the rows.
bool LazyList::eventFilter(QObject *watched, QEvent *e) {
    const QEvent::Type t = e->type();
    if ((t == QEvent::LayoutRequest || t == QEvent::ShowToParent || t == QEvent::HideToParent) &&
        (watched == header_ || watched == footer_)) {
        (watched == header_ ? headerDirty_ : footerDirty_) = true;
        if (relayoutQueued_)
            return QScrollArea::eventFilter(watched, e);
        relayoutQueued_ = true;
        QMetaObject::invokeMethod(this, [this] {
            relayoutQueued_ = false;
            relayout();
        }, Qt::QueuedConnection);
    }
    return QScrollArea::eventFilter(watched, e);
}

void LazyList::drop(int row) {
    QWidget *w = built_.take(row);
    if (!w)
        return;
    // A row may be dropped from its own press handler: let it finish first.
    // Rows leave the window together (see leaveDropped): taking a widget out
    // of a window walks the window's whole focus chain, once for each widget.
    w->hide();
    if (!dropped_)
        dropped_ = new QWidget(content_);
    w->setParent(dropped_); // same window: nothing walked
}

// What this list no longer shows is not found in its window.
void LazyList::leaveDropped() {
    if (!dropped_)
        return;
    QWidget *bin = std::exchange(dropped_, nullptr);
    bin->setParent(nullptr);
    bin->deleteLater();
}

int LazyList::measure(QWidget *w) const {
    return heightAt(w, std::max(0, viewport()->width() - int(args_.padding.width())));
}

int LazyList::heightOf(int row) const {
    if (args_.rowHeight)
        return *args_.rowHeight;
    return heights_.value(row, -1);
}

// Rows not yet measured count as the average of those that were.
int LazyList::estimatedHeight() const {
    if (args_.rowHeight)
        return *args_.rowHeight;
    return estimate_;
}

// The estimate follows the average of the measured rows only while no built row
// has unmeasured rows before it: otherwise a new average would move the rows in
// sight (a page appended to a long list jumped through would shift them all).
void LazyList::refreshEstimate() {
    if (args_.rowHeight || !measuredCount_)
        return;
    int lowest = count_;
    for (auto it = built_.cbegin(); it != built_.cend(); ++it)
        lowest = std::min(lowest, it.key());
    for (int r = 0; r < lowest && r < count_; ++r)
        if (heights_[r] < 0)
            return;
    estimate_ = int(measuredSum_ / measuredCount_);
}

void LazyList::setMeasured(int row, int height) {
    int &h = heights_[row];
    if (h >= 0) {
        measuredSum_ -= h;
        --measuredCount_;
    }
    h = height;
    if (h >= 0) {
        measuredSum_ += h;
        ++measuredCount_;
    }
}

int LazyList::rowTop(int row) const {
    // As laid out: unmeasured rows take the estimate.
    const int estimate = estimatedHeight();
    int y = int(args_.padding.top) + headerHeight_;
    for (int r = 0; r < row && r < count_; ++r) {
        const int h = heightOf(r);
        y += (h >= 0 ? h : estimate) + args_.spacing;
    }
    return y;
}

int LazyList::contentHeight() const { return content_->height(); }

void LazyList::relayout() {
    if (updating_) {
        again_ = true;
        return;
    }
    updating_ = true;
    const int width = viewport()->width();
    if (width != lastWidth_) {
        lastWidth_ = width;
        // Rows in sight stay built: measure them again at the new width now,
        // or they keep the estimate until they are dropped.
        if (!args_.rowHeight)
            for (auto it = built_.cbegin(); it != built_.cend(); ++it)
                setMeasured(it.key(), measure(it.value()));
    }
    // The first row in sight stays where it is on screen: a new estimate or rows
    // measured above it move only what is out of sight (appending a page to a long
    // list that was jumped through would otherwise shift the rows in sight).
    int anchor = -1;
    int anchorOffset = 0;
    {
        const int value = verticalScrollBar()->value();
        for (auto it = built_.cbegin(); it != built_.cend(); ++it) {
            const QRect g = it.value()->geometry();
            if (it.key() < count_ && g.bottom() >= value && (anchor < 0 || it.key() < anchor)) {
                anchor = it.key();
                anchorOffset = g.top() - headerHeight_ - value;
            }
        }
    }
    for (int pass = 0; pass < 6; ++pass) {
        again_ = false;
        refreshEstimate();
        const int estimate = estimatedHeight();
        auto rowH = [&](int r) {
            const int h = heightOf(r);
            return h >= 0 ? h : estimate;
        };
        // Header and footer are measured again only when they asked to be or the width changed.
        if (width != measuredWidth_) {
            measuredWidth_ = width;
            headerDirty_ = footerDirty_ = true;
        }
        if (headerDirty_) {
            headerMeasured_ = header_ ? measure(header_) : 0;
            headerDirty_ = false;
        }
        headerHeight_ = header_ && !header_->isHidden() ? headerMeasured_ : 0;
        QList<int> tops(count_ + 1);
        int y = int(args_.padding.top) + headerHeight_;
        for (int r = 0; r < count_; ++r) {
            tops[r] = y;
            y += rowH(r) + (r + 1 < count_ ? args_.spacing : 0);
        }
        tops[count_] = y;
        if (footerDirty_) {
            footerMeasured_ = footer_ ? measure(footer_) : 0;
            footerDirty_ = false;
        }
        const int footerH = footer_ && !footer_->isHidden() ? footerMeasured_ : 0;
        const int total = y + footerH + int(args_.padding.bottom);
        if (content_->height() != total || content_->minimumHeight() != total) {
            content_->setFixedHeight(total);
            if (args_.shrinkWrap)
                updateGeometry();
        }

        int value = verticalScrollBar()->value();
        if (anchor >= 0 && anchor < count_ && value > 0) {
            const int keep = tops[anchor] - headerHeight_ - anchorOffset;
            if (keep != value) {
                verticalScrollBar()->setValue(keep);
                value = verticalScrollBar()->value();
            }
        }
        const int lo = value - args_.buffer;
        const int hi = value + viewport()->height() + args_.buffer;
        // First row whose bottom reaches `lo`, last whose top is within `hi`.
        const int first = int(std::upper_bound(tops.begin() + 1, tops.end(), lo) - (tops.begin() + 1));
        const int last = int(std::upper_bound(tops.begin(), tops.begin() + count_, hi) - tops.begin()) - 1;
        for (int r : builtRows())
            if (r < first || r > last)
                drop(r);
        // Rows are built down from the first while their top, counted with the heights
        // measured so far, is within `hi`: a guess too small (no row measured yet, as
        // after a reset) would build rows that the next pass drops again.
        for (int r = first, top = r < count_ ? tops[r] : 0; r < count_ && top <= hi;
             top += rowH(r) + args_.spacing, ++r) {
            if (built_.contains(r))
                continue;
            QWidget *w = builder_(r);
            if (!w)
                w = new QWidget;
            w->setParent(content_);
            built_.insert(r, w);
            if (!args_.rowHeight) {
                const int h = measure(w);
                if (h != heights_[r]) {
                    setMeasured(r, h);
                    again_ = true;
                }
            }
            // Placed before it shows, or showing sizes it to its hint first.
            w->setGeometry(int(args_.padding.left), top, std::max(0, width - int(args_.padding.width())), rowH(r));
            w->show();
        }
        // A row count changed meanwhile (a page that loaded at once from a
        // scroll this pass caused): lay out again over the new rows.
        if (tops.size() != count_ + 1) {
            again_ = true;
            continue;
        }
        const int left = int(args_.padding.left);
        const int inner = std::max(0, width - int(args_.padding.width()));
        for (auto it = built_.cbegin(); it != built_.cend(); ++it)
            it.value()->setGeometry(left, tops[it.key()], inner, rowH(it.key()));
        if (footer_)
            footer_->setGeometry(left, tops[count_], inner, footerH);
        if (header_)
            header_->setGeometry(left, int(args_.padding.top), inner, headerHeight_);
        if (!again_)
            break;
    }
    updating_ = false;
    leaveDropped();
}

QSize LazyList::sizeHint() const {
    const QSize base = QScrollArea::sizeHint();
    if (!args_.shrinkWrap)
        return base;
    return QSize(base.width(), content_->minimumHeight() + 2 * frameWidth());
}

QSize LazyList::minimumSizeHint() const {
    return args_.shrinkWrap ? QSize(0, 0) : QScrollArea::minimumSizeHint();
}

void LazyList::resizeEvent(QResizeEvent *e) {
    QScrollArea::resizeEvent(e);
    relayout();
}

void LazyList::showEvent(QShowEvent *e) {
    QScrollArea::showEvent(e);
    relayout();
}
