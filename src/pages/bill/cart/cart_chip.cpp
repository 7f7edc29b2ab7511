/*
 * Draws a pressable chip with an optional badge and supplies two helpers for the line editors. The
 * button sits in the chip's layout, while the badge floats above it and is placed by resizeEvent
 * whenever the size changes.
 */
#include "pages/bill/cart/cart_chip.h"

#include "util/theme.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>

namespace {
constexpr int kBadgeOut = 8; // how far the badge stands out of the chip
}

CartChip::CartChip(CartChipArgs args, QWidget *parent) : QWidget(parent), selected_(args.selected) {
    setObjectName(QStringLiteral("cartChip"));
    auto *l = new QHBoxLayout(this);
    // The free strip at the top and right gives the badge room inside the chip, as a child widget
    // is clipped to its parent.
    l->setContentsMargins(0, kBadgeOut, kBadgeOut, 0);
    const TextStyle style = args.selected ? TST::onPrimary(13) : TST::body();
    button_ = new ExIconButton({.text = textView(args.text, style),
                                .onPressed = args.onPressed,
                                .padding = Insets{6, 3, 6, 3},
                                .backgroundColor = args.selected ? RGB::primary : ThemeColor::canvas(),
                                .borderRadius = Radii::all(10)});
    button_->setObjectName(QStringLiteral("chipButton"));
    l->addWidget(button_);
    if (args.badge.isEmpty())
        return;
    badge_ = new SuperRichText({}, args.badge,
                               {.style = TextStyle{.fontSize = args.badgeFont, .color = QColor(Qt::white)},
                                .textAlign = Qt::AlignCenter,
                                .softWrap = false});
    badge_->setObjectName(QStringLiteral("chipBadge"));
    badgeBox_ = new DecoratedBox(badge_, {.decoration = {.color = args.badgeColor, .radius = Radii::all(20)},
                                          .padding = Insets{3, 0, 3, 0}});
    // A direct child outside the layout, so that it can overlap the button.
    badgeBox_->setParent(this);
    badgeBox_->setFixedHeight(18);
    badgeBox_->setMinimumWidth(args.badgeWidth);
}

void CartChip::resizeEvent(QResizeEvent *) {
    if (!badgeBox_)
        return;
    // With a minimum of 18 and a text that needs 26 the badge is 26 wide, and it grows to the left
    // because its right edge stays on the chip's.
    const int w = std::max(badgeBox_->minimumWidth(), badgeBox_->sizeHint().width());
    badgeBox_->setGeometry(width() - w, 0, w, 18);
    badgeBox_->raise();
}

QWidget *CartViews::shareRow(const QList<QPair<QWidget *, int>> &cells) {
    auto *row = new QWidget;
    auto *l = new FlexLayout(FlexAxis::row, row);
    l->setCrossAlignment(CrossAxisAlignment::center);
    for (const auto &[w, flex] : cells) {
        // Ignoring the cell's own width lets the flex share alone decide it; the vertical policy
        // is kept.
        w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
        l->addWidget(w, flex);
    }
    return row;
}

// Null is accepted, so a first build can call it with no earlier view.
void CartViews::dropView(QWidget *view) {
    if (!view)
        return;
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

