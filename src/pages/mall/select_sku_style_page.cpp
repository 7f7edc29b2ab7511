/*
 * Shows three order-style pictures one at a time and hands back the index of the one on show. tab_
 * is the state both the bar and the pager follow: a tab press and a horizontal drag both end in
 * setTab, which turns the pager and replaces the bar if it shows another tab. The choose button
 * closes the route with tab_, the other button with no value.
 */
#include "pages/mall/select_sku_style_page.h"

#include "util/env.h"
#include "util/image_utils.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/layout/flex_list.h"
#include "widgets/routes/routes.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace select_sku_style_page {
// The pictures in tab order.
const char *const kPreviewAssets[] = {"mall/select_sku_style2", "mall/select_sku_style1", "mall/select_sku_style3"};
// In the preview's own coordinates: a drag of 39 leaves the page where it is, one of 40 turns it.
constexpr int kSwipeDistance = 40;
} // namespace select_sku_style_page


SkuStylePreview::SkuStylePreview(const QString &asset, QWidget *parent)
    : QWidget(parent), image_(ImageUtils::assetResource(asset, QStringLiteral("jpg"))) {
    // A painted widget without a layout has no size hint, so the height has to be asked for here.
    setMinimumHeight(420);
}

// Read at each paint, so a change of look shows with the next repaint.
double SkuStylePreview::opacity() const { return ENV::isDark ? 0.5 : 1.0; }

void SkuStylePreview::paintEvent(QPaintEvent *) {
    if (image_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacity());
    // The scaled size keeps the picture's shape and the rest is split evenly: 1000x500 in a
    // 480x420 widget becomes 480x240, drawn 90 below the top.
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.drawImage(target, image_);
}

const QStringList &SelectSkuStylePage::tabTexts() {
    static const QStringList t{QStringLiteral("批量下单"), QStringLiteral("零售下单"), QStringLiteral("Kelvo码下单")};
    return t;
}

SelectSkuStylePage::SelectSkuStylePage(int style, QWidget *parent)
    // Any style past the list is the code style, as the settings row names it.
    : QWidget(parent), tab_(std::clamp(style, 0, 2)) {
    setObjectName(QStringLiteral("SelectSkuStylePage"));
    const QPointer<SelectSkuStylePage> self(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    col_ = new QVBoxLayout(inner);
    col_->setContentsMargins(0, 0, 0, 0);
    col_->setSpacing(8);
    pager_ = new QStackedWidget;
    pager_->setObjectName(QStringLiteral("stylePager"));
    for (const char *asset : select_sku_style_page::kPreviewAssets) {
        auto *preview = new SkuStylePreview(QString::fromLatin1(asset));
        // The mouse lands on the preview, not on the page, so the page learns of a drag only
        // through this filter.
        preview->installEventFilter(this);
        pager_->addWidget(preview);
    }
    pager_->setCurrentIndex(tab_);
    // tabs_ is still null, so this call inserts the bar at the top; col_ must exist by now.
    rebuildTabs();
    col_->addWidget(pager_, 1);
    auto *buttons = new QWidget;
    auto *bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(10, 5, 10, 10);
    bl->setSpacing(20);
    auto *giveUp = new ExIconButton({.text = textView(QStringLiteral("放弃"), TST::content()),
                                     .onPressed = [self] {
                                         if (self)
                                             Routes::inst().back();
                                     },
                                     .height = 40,
                                     .outlineColor = ThemeColor::divider(),
                                     .borderRadius = Radii::all(20)});
    giveUp->setObjectName(QStringLiteral("giveUpButton"));
    auto *choose = new ExIconButton({.text = textView(QStringLiteral("选择此样式 "), TST::onPrimary()),
                                     .onPressed = [self] {
                                         // tab_ is read at the press, so the result is the style
                                         // then on display.
                                         if (self)
                                             Routes::inst().back(self->tab_);
                                     },
                                     .height = 40,
                                     .backgroundColor = RGB::primary,
                                     .borderRadius = Radii::all(20)});
    choose->setObjectName(QStringLiteral("chooseButton"));
    giveUp_ = giveUp;
    choose_ = choose;
    bl->addWidget(giveUp, 1);
    bl->addWidget(choose, 1);
    col_->addWidget(buttons);
    auto *box = new CardContainer({inner}, {.padding = Insets::all(10), .width = 500});
    outer->addWidget(box, 0, Qt::AlignCenter);
}

// Makes a new bar that starts at tab_; the first call inserts it, later ones put it in the old
// bar's place.
void SelectSkuStylePage::rebuildTabs() {
    const QPointer<SelectSkuStylePage> self(this);
    auto *bar = new TextTabBar({.tabs = tabTexts(),
                                .onChanged =
                                    [self](int i) {
                                        if (self)
                                            self->setTab(i);
                                    },
                                .initIndex = tab_});
    bar->setObjectName(QStringLiteral("styleTabs"));
    if (tabs_) {
        delete col_->replaceWidget(tabs_, bar); // the old item is ours to free
        // Out of the layout, the old bar is still a child widget and would stay visible until the
        // deferred delete runs.
        tabs_->hide();
        tabs_->deleteLater();
    } else {
        col_->insertWidget(0, bar);
    }
    tabs_ = bar;
}

void SelectSkuStylePage::setTab(int tab) {
    // Makes a drag past either end harmless: at tab 2 a request for 3 becomes 2 again and returns
    // below.
    tab = std::clamp(tab, 0, 2);
    if (tab == tab_)
        return;
    tab_ = tab;
    pager_->setCurrentIndex(tab);
    // A bar that already stands on the new tab is kept.
    if (tabs_->selectedIndex() != tab)
        rebuildTabs();
}

// A horizontal drag over a preview turns the page.
bool SelectSkuStylePage::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // A press inside the widget has x of 0 or more, which leaves -1 free to mean that no press
        // is pending.
        pressX_ = int(static_cast<QMouseEvent *>(event)->position().x());
    } else if (event->type() == QEvent::MouseButtonRelease && pressX_ >= 0) {
        // Pressed at 300 and released at 250 gives -50, a drag to the left, which shows the next
        // style.
        const int dx = int(static_cast<QMouseEvent *>(event)->position().x()) - pressX_;
        pressX_ = -1;
        if (dx <= -select_sku_style_page::kSwipeDistance)
            setTab(tab_ + 1);
        else if (dx >= select_sku_style_page::kSwipeDistance)
            setTab(tab_ - 1);
    }
    return QWidget::eventFilter(watched, event);
}
