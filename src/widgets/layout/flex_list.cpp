/*
 * Builds boxes that lay their children out in a row or column and paint a decoration behind them.
 * The FlexList constructor does nearly all the work: childList() turns the child count, flex
 * factors and alignment codes into a plan of slots, and each slot becomes a widget in the
 * FlexLayout, wrapped in an AlignBox when it has an alignment. Size policies and fixed sizes are
 * then derived from the same arguments, which stay in args_ because paintEvent() needs the margin
 * again. The two card classes only fill in FlexListArgs, and the free functions make or clear
 * simple layout parts.
 */
#include "widgets/layout/flex_list.h"

#include "util/theme.h"

#include <QLayout>
#include <QPainter>
#include <cmath>

namespace {
// The alignment box of the flexed children: centre-left, centre, centre-right.
class AlignBox : public QWidget {
public:
    AlignBox(QWidget *child, int code, FlexAxis axis) : child_(child), code_(code) {
        child->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        Q_UNUSED(axis);
    }
    QSize sizeHint() const override { return childHint(); }
    // A zero minimum lets the layout squeeze the box below the child's hint; place() then asks for
    // no more than the room left.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool event(QEvent *e) override {
        // The box has no layout of its own, so Qt posts a LayoutRequest here when the child's hint
        // changes. updateGeometry() passes the news up to the outer layout, and place() refits the
        // child even if the box keeps its size.
        if (e->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return QWidget::event(e);
    }

private:
    QSize childHint() const {
        QSize s = child_->sizeHint();
        if (!s.isValid())
            s = s.expandedTo(QSize(0, 0));
        // The child's own limits win over its hint, and the maximum is applied last.
        return s.expandedTo(child_->minimumSize()).boundedTo(child_->maximumSize());
    }
    void place() {
        QSize s = childHint().boundedTo(size());
        // The height is asked for the width the child really gets, which may be narrower than its
        // hint, and is capped at the box's height.
        if (child_->hasHeightForWidth())
            s.setHeight(std::min(height(), child_->heightForWidth(s.width())));
        // In a box 200 wide, a child 80 wide stands at x 0 for code 0, at 60 for code 1 and at 120
        // for any other code. Vertically it is centred in each case.
        int x = 0;
        if (code_ == 1)
            x = (width() - s.width()) / 2;
        else if (code_ != 0)
            x = width() - s.width();
        child_->setGeometry(x, (height() - s.height()) / 2, s.width(), s.height());
    }
    QWidget *child_;
    int code_;
};
} // namespace

QList<FlexList::Slot> FlexList::childList(int childCount, const QList<int> &flexes, const QList<int> &alignments,
                                          bool withSeparator) {
    QList<Slot> out;
    // Without flex factors the children are listed plainly: alignments and separators are ignored
    // too.
    if (flexes.isEmpty()) {
        for (int i = 0; i < childCount; ++i)
            out.append(Slot{i, {}, {}});
        return out;
    }
    // Flexes and alignments wrap round independently, so the two lists may differ in length. Three
    // children with flexes {1, 2} and separators give child 0 with flex 1, a separator, child 1
    // with flex 2, a separator, and child 2 with flex 1 again.
    qsizetype k = 0, j = 0;
    for (int i = 0; i < childCount; ++i, ++k, ++j) {
        if (k >= flexes.size())
            k = 0;
        if (j >= alignments.size())
            j = 0;
        Slot s{i, flexes[k], {}};
        if (!alignments.isEmpty())
            s.alignment = alignments[j];
        out.append(s);
        // Separators stand only between children, so none follows the last one.
        if (withSeparator && i != childCount - 1)
            out.append(Slot{-1, {}, {}});
    }
    return out;
}

FlexList::FlexList(const QList<QWidget *> &children, FlexListArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), children_(children) {
    decoration_.color = args_.color;
    decoration_.border = args_.border;
    decoration_.radius = args_.borderRadius.value_or(Radii{});
    decoration_.shadows = args_.shadows;

    layout_ = new FlexLayout(args_.axis, this);
    // The layout keeps clear of margin and padding together, while paintEvent() takes off the
    // margin alone; the padding is therefore the painted strip around the children.
    const Insets outer = args_.margin.value_or(Insets{}) + args_.padding.value_or(Insets{});
    layout_->setContentsMargins(outer.margins());
    layout_->setMainAlignment(args_.mainAlignment);
    layout_->setCrossAlignment(args_.crossAlignment);

    const auto plan = childList(int(children_.size()), args_.flexes, args_.alignments, bool(args_.separator));
    for (const Slot &s : plan) {
        // A separator is made afresh for each gap, since one widget can't stand in two places. It
        // gets no flex factor.
        if (s.child < 0) {
            layout_->addWidget(args_.separator());
            continue;
        }
        // Only the local pointer is replaced by the AlignBox, so views() keeps giving the caller's
        // own widgets.
        QWidget *w = children_[s.child];
        if (s.alignment)
            w = new AlignBox(w, *s.alignment, args_.axis);
        layout_->addWidget(w, s.flex.value_or(0));
    }

    // max: take all the room along the axis; min: shrink to the children.
    const QSizePolicy::Policy mainPolicy =
        args_.mainSize == MainAxisSize::max ? QSizePolicy::Expanding : QSizePolicy::Maximum;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (args_.axis == FlexAxis::row)
        policy.setHorizontalPolicy(mainPolicy);
    else
        policy.setVerticalPolicy(mainPolicy);
    const Insets margin = args_.margin.value_or(Insets{});
    // The given width leaves out the margin, so a width of 100 with 10 of margin on either side
    // fixes the widget at 120. Infinity replaces the policy chosen from mainSize and must be
    // caught before lround(), which has no valid result for it.
    if (args_.width) {
        if (std::isinf(*args_.width))
            policy.setHorizontalPolicy(QSizePolicy::Expanding);
        else
            setFixedWidth(int(std::lround(*args_.width + margin.width())));
    }
    if (args_.height) {
        if (std::isinf(*args_.height))
            policy.setVerticalPolicy(QSizePolicy::Expanding);
        else
            setFixedHeight(int(std::lround(*args_.height + margin.height())));
    }
    // Asked once the children are in the layout. The policy is a local copy and takes effect only
    // through setSizePolicy().
    policy.setHeightForWidth(layout_->hasHeightForWidth());
    setSizePolicy(policy);
}

void FlexList::paintEvent(QPaintEvent *) {
    if (decoration_.isEmpty())
        return;
    QPainter p(this);
    decoration_.paint(p, args_.margin.value_or(Insets{}).shrink(QRectF(rect())));
}

// Cards always spread their children with spaceBetween and always carry a shadow; callers can't
// change either through CardContainerArgs. The theme colours are read once, at construction.
CardContainer::CardContainer(const QList<QWidget *> &children, CardContainerArgs a, QWidget *parent)
    : FlexList(children,
               FlexListArgs{.axis = a.axis,
                            .mainAlignment = MainAxisAlignment::spaceBetween,
                            .mainSize = a.mainSize,
                            .crossAlignment = a.crossAlignment,
                            .padding = a.padding,
                            .margin = a.margin,
                            .width = a.width,
                            .height = a.height,
                            .color = ThemeColor::card(),
                            .borderRadius = a.borderRadius.value_or(Radii::all(9)),
                            .shadows = {BoxShadow{.color = ThemeColor::shadow(), .blurRadius = 10}},
                            .flexes = a.flexes},
               parent) {}

// Unlike CardContainer, the main alignment and the colour are open to the caller, there is no
// shadow, and the main size is always min.
CardPanel::CardPanel(const QList<QWidget *> &children, CardPanelArgs a, QWidget *parent)
    : FlexList(children,
               FlexListArgs{.axis = a.axis,
                            .mainAlignment = a.mainAlignment,
                            .mainSize = MainAxisSize::min,
                            .crossAlignment = a.crossAlignment,
                            .padding = a.padding,
                            .margin = a.margin,
                            .width = a.width,
                            .height = a.height,
                            .color = a.color.value_or(ThemeColor::card()),
                            .borderRadius = a.borderRadius.value_or(Radii{}),
                            .flexes = a.flexes},
               parent) {}

QWidget *sizedBox(double width, double height, QWidget *parent) {
    auto *w = new QWidget(parent);
    // Sizes are rounded to whole pixels, 7.5 becoming 8, and must be finite.
    w->setFixedSize(int(std::lround(width)), int(std::lround(height)));
    return w;
}

// The widgets are deleted at once, not through deleteLater(), so this must not run from inside a
// handler of one of them.
void clearLayout(QLayout *layout) {
    while (QLayoutItem *it = layout->takeAt(0)) {
        // For a spacer or a nested layout widget() is null, and deleting null does nothing.
        delete it->widget();
        if (QLayout *inner = it->layout())
            clearLayout(inner); // its widgets belong to the parent widget, not to it
        delete it;
    }
}

// The line comes back without a parent and belongs to the caller until it is put into a layout or
// given one.
QWidget *lineBox(Qt::Orientation orientation, const QColor &color, int thickness) {
    auto *w = new QWidget;
    // A plain QWidget paints the palette's Window colour only when it fills its own background.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    if (orientation == Qt::Horizontal) {
        w->setFixedHeight(thickness);
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        w->setFixedWidth(thickness);
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    return w;
}
