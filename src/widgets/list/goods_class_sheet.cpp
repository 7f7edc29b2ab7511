/*
 * Lets the user pick a goods class in a modal card and hands the pick back through a coroutine.
 * showClassSheet opens the card directly on the desktop, or inside a page on the phone, and waits
 * for the route to close. In the card, picks in the panel are kept in choice_, which the confirm
 * button returns; the panel's done callback closes with its own value, while cancelling or tapping
 * beside the phone card closes with none.
 */
#include "widgets/list/goods_class_sheet.h"

#include "util/env.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/paint/box_decoration.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/pressable.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kClassSheetCheck = 58906;

// The phone layout's page: the card between a clear strip and a dark backdrop;
// a tap on either closes the sheet without a choice.
class PhoneSheetPage : public Pressable {
public:
    PhoneSheetPage(GoodsClassSheet *card, ClassSheetArgs args) : card_(card), args_(args) { card->setParent(this); }

protected:
    void resizeEvent(QResizeEvent *) override {
        // On a page 800 high with a strip of 50 the card is 560 high: at the top it starts at 50,
        // otherwise at 800 - 50 - 560 = 190.
        const int h = int(std::lround(height() * 0.7));
        const int strip = int(std::lround(args_.offsetHeight));
        const int top = args_.position == SheetPosition::top ? strip : height() - strip - h;
        card_->setGeometry(0, top, width(), h);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // Only the side opposite the strip is darkened. QRect::bottom() is top + height - 1, so a
        // card at 50 with height 560 ends at 609 and the backdrop covers the 190 pixels from 610.
        const QRect card = card_->geometry();
        const QRect backdrop = args_.position == SheetPosition::top
                                 ? QRect(0, card.bottom() + 1, width(), height() - card.bottom() - 1)
                                 : QRect(0, 0, width(), card.top());
        p.fillRect(backdrop, KitColor::barrier());
    }
    bool hasClick() const override { return true; }
    void click() override { ModalRoute::closeOwn(this); }

private:
    GoodsClassSheet *card_;
    ClassSheetArgs args_;
};

} // namespace

GoodsClassSheet::GoodsClassSheet(std::optional<GoodsClassData> goodsClass, ClassSheetStyle style, QWidget *parent)
    : QWidget(parent), choice_(goodsClass) {
    // onChanged only records the pick and leaves the sheet open; onDone closes with the class it
    // is given and does not read choice_.
    panel_ = new GoodsClassPanel({.goodsClass = goodsClass,
                                  .style = style,
                                  .onChanged = [this](const GoodsClassData &c) { choice_ = c; },
                                  .onDone = [this](const GoodsClassData &c) { ModalRoute::closeOwn(this, c); }});
    cancel_ = new ExIconButton({.text = textView(QStringLiteral("放弃"), {.fontSize = 14, .color = RGB::primary}),
                                .onPressed = [this] { ModalRoute::closeOwn(this); },
                                .padding = Insets{},
                                .width = 70,
                                .height = 35,
                                .backgroundColor = ThemeColor::canvas()});
    ok_ = new ExIconButton({.icon = kClassSheetCheck,
                            .text = textView(QStringLiteral("确定"), TST::onPrimary(14)),
                            .onPressed =
                                [this] {
                                    // With no class at opening and no pick since, choice_ is
                                    // empty: the sheet stays open and the dereference below is not
                                    // reached.
                                    if (!choice_) {
                                        Toast::show(QStringLiteral("请先选择分类！"));
                                        return;
                                    }
                                    ModalRoute::closeOwn(this, *choice_);
                                },
                            .infoStyle = ButtonInfoStyle::RIT,
                            .padding = Insets{},
                            .iconPadding = Insets{0, 0, 3, 0},
                            .iconSize = 18,
                            .iconColor = QColor(Qt::white),
                            .width = 70,
                            .height = 35,
                            .backgroundColor = RGB::deepPrimary});
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    ok_->setObjectName(QStringLiteral("okButton"));
    QList<QWidget *> bar;
    if (style.editMode)
        bar << textView(QStringLiteral("  提示:长按可修改、删除和调整位置"),
                        TST::caption());
    bar << cancel_ << ok_;
    auto *barBox = new FlexList(bar, {.axis = FlexAxis::row,
                                      .mainAlignment = MainAxisAlignment::spaceBetween,
                                      .padding = Insets::all(10)});
    auto *l = new QVBoxLayout(this);
    // On the desktop the panel's top line starts below the rounded corners.
    l->setContentsMargins(0, ENV::isDesktopApp ? 10 : 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(panel_, 1);
    l->addWidget(barBox);
}

void GoodsClassSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    BoxDecoration d;
    d.color = ThemeColor::card();
    d.radius = ENV::isDesktopApp ? Radii::all(10) : Radii{};
    d.paint(p, QRectF(rect()));
}

// QWidget ignores a press by default, which passes it to the parent. On the phone that is the
// page, which would take a tap on a bare part of the card as one to close.
void GoodsClassSheet::mousePressEvent(QMouseEvent *e) { e->accept(); }

QCoro::Task<std::optional<GoodsClassData>> showClassSheet(std::optional<GoodsClassData> goodsClass,
                                                         ClassSheetStyle style, ClassSheetArgs args) {
    auto *card = new GoodsClassSheet(std::move(goodsClass), style);
    ModalRoute *route = nullptr;
    if (ENV::isDesktopApp) {
        // Centred, at most 600 wide with 20 on each side, 90 % of the height.
        auto placement = [](const QRect &area, QWidget *) {
            // An area 500 wide gives 460 at an offset of 20; one 1000 wide gives 600 at 200. Below
            // 40 the width stops at 0 instead of going negative.
            const int w = std::min(600, std::max(0, area.width() - 40));
            const int h = int(std::lround(area.height() * 0.9));
            return QRect(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
        };
        route = ModalRoute::open(card, {.barrierColor = KitColor::barrier(), .barrierDismissible = false,
                                        .placement = placement});
    } else {
        // The page fills the whole area and handles taps beside the card itself, so the route's
        // barrier is transparent and the page paints the dark side.
        auto *page = new PhoneSheetPage(card, args);
        route = ModalRoute::open(page, {.barrierColor = QColor(Qt::transparent), .barrierDismissible = false,
                                        .placement = [](const QRect &area, QWidget *) { return area; }});
    }
    auto closing = route->result();
    const std::any chosen = co_await closing;
    // A std::any yields only the exact type stored in it, so this type must stay the one the card
    // passes to closeOwn.
    co_return anyAs<GoodsClassData>(chosen);
}
