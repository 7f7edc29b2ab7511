/*
 * Builds the card of a pick list and opens it as a sheet over the window. showListSheet copies
 * what the page's callbacks need, hands the card to SheetPage::open and then waits for the route
 * to close. The page calls back to place the card, and the card answers with heightFor, which
 * measures title and entries at a width and cuts the list at a share of the screen. A press on a
 * built entry closes the route with the entry's index, and that index travels back through the
 * route's result to the awaiting caller.
 */
#include "widgets/list/list_sheet.h"

#include "util/env.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dashed_container.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/list/measure.h"
#include "widgets/list/sheet_page.h"
#include "widgets/list/tap_box.h"
#include "widgets/text/super_rich_text.h"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <cmath>

namespace {
// Used twice, for the row's own height and for how far the card moves off its edge, so the two
// stay in step.
constexpr double kAddRowHeight = 60;

} // namespace

// The entries come either from ready views in `children`, which are added as they are and get no
// press handler here, or from `builder`, where each view is wrapped in a TapBox. Only wrapped
// entries report an index.
ListSheet::ListSheet(ListSheetArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("listSheet"));
    entries_ = new QWidget;
    entries_->setObjectName(QStringLiteral("listSheetEntries"));
    auto *column = new FlexLayout(FlexAxis::column, entries_);
    column->setCrossAlignment(CrossAxisAlignment::start);
    if (args_.children) {
        column->setContentsMargins(0, 5, 0, 5);
        for (QWidget *c : *args_.children)
            column->addWidget(c);
    } else {
        for (int i = 0; i < args_.itemCount; ++i) {
            // Without a builder the view is null, and TapBox then puts an empty widget in its
            // place, so the entry still exists and keeps its index.
            QWidget *view = args_.builder ? args_.builder(i) : nullptr;
            std::function<void()> press;
            // With `clickRet` off, `press` stays empty and the entry does nothing by itself;
            // presses are then left to the views the builder made.
            if (args_.clickRet)
                press = [this, i] { ModalRoute::closeOwn(this, i); };
            auto *entry = new TapBox(view, {.onPressed = std::move(press), .radius = Radii{}});
            entry->setObjectName(QStringLiteral("listSheetEntry%1").arg(i));
            entry->setSizePolicy(QSizePolicy::Expanding, entry->sizePolicy().verticalPolicy());
            column->addWidget(entry);
        }
    }
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(entries_);
    // Has to follow setWidget, which turns the fill on. With either this fill or the viewport's
    // left on, the card colour drawn in paintEvent would be covered.
    entries_->setAutoFillBackground(false); // setWidget fills it
    scroll_->viewport()->setAutoFillBackground(false);
    if (args_.titleWidget)
        args_.titleWidget->setParent(this);
}

// The 80% share is reduced by the offset, while `maxHeight` is not. A screen of 1000 with an
// offset of 50 and no `maxHeight` gives min(1000, 750) = 750; a `maxHeight` of 300 gives 300.
double ListSheet::heightLimit(double screenHeight, std::optional<double> maxHeight, double offsetHeight) {
    return std::min(maxHeight.value_or(screenHeight), screenHeight * 0.8 - offsetHeight);
}

int ListSheet::titleHeight(int width) const {
    return args_.titleWidget ? heightAt(args_.titleWidget, width) : 0;
}

int ListSheet::heightFor(int width) const {
    const int inner = std::max(0, width - int(std::lround(args_.padding.width())));
    const int pad = int(std::lround(args_.padding.height()));
    const int title = titleHeight(inner);
    const int limit = int(heightLimit(sheetScreenSize().height(), args_.maxHeight, args_.offsetHeight));
    // Padding and title are taken off the limit first, and only the list gives way. With a limit
    // of 750, padding of 20 and a title of 40, the list gets at most 690 and scrolls beyond that.
    const int list = std::max(0, std::min(heightAt(entries_, inner), limit - pad - title));
    return pad + title + list;
}

void ListSheet::resizeEvent(QResizeEvent *) {
    const QRect area = args_.padding.shrink(QRectF(rect())).toRect();
    const int title = titleHeight(area.width());
    // The list takes what is left after the title, so a card placed lower than heightFor asked for
    // shortens the list and not the title.
    const int list = std::max(0, area.height() - title);
    const bool titleFirst = args_.position == SheetPosition::bottom;
    int y = area.y();
    if (args_.titleWidget && titleFirst) {
        args_.titleWidget->setGeometry(area.x(), y, area.width(), title);
        y += title;
    }
    scroll_->setGeometry(area.x(), y, area.width(), list);
    y += list;
    if (args_.titleWidget && !titleFirst)
        args_.titleWidget->setGeometry(area.x(), y, area.width(), title);
}

void ListSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BoxDecoration d;
    d.color = args_.backColor.value_or(ThemeColor::card());
    // On the phone only the corners away from the attached edge are round.
    if (ENV::isDesktopApp)
        d.radius = Radii::all(9);
    else if (args_.position == SheetPosition::top)
        d.radius = Radii{0, 0, 9, 9};
    else
        d.radius = Radii{9, 9, 0, 0};
    d.paint(p, QRectF(rect()));
}

QCoro::Task<std::optional<int>> showListSheet(ListSheetArgs args) {
    const bool desktop = ENV::isDesktopApp;
    const SheetPosition position = args.position;
    const double offset = args.offsetHeight;
    // These values are read before `args` is moved into the card below; afterwards its members can
    // no longer be relied on.
    const bool withAdd = !desktop && bool(args.onAdd);
    const auto onAdd = args.onAdd;
    auto *card = new ListSheet(std::move(args));
    // On the phone an "+ 增加" row lies at the bottom and the card moves 60 off its edge.
    const double edge = offset + (withAdd ? kAddRowHeight : 0);

    SheetPageArgs page{.dim = KitColor::barrier()};
    page.place = [desktop, position, edge](const QSize &area, QWidget *sheet) {
        // The cast holds because the page passes back the very widget given to SheetPage::open,
        // which is `card`.
        auto *c = static_cast<ListSheet *>(sheet);
        if (desktop) {
            // At most 400 wide, with at least 20 free on each side: an area of 1000 gives 400, one
            // of 300 gives 260.
            const int w = std::max(0, std::min(400, area.width() - 40));
            const int h = std::min(c->heightFor(w), area.height());
            return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
        }
        const int h = c->heightFor(area.width());
        // For a sheet at the bottom of an area 800 high, an offset of 50 and the add row make the
        // edge 110, so a card 300 high starts at 390.
        const int y = position == SheetPosition::top ? int(edge) : area.height() - int(edge) - h;
        return QRect(0, y, area.width(), h);
    };
    if (!desktop)
        page.clear = [position, offset](const QSize &area) {
            // One pixel more than the offset, so that an offset of 50 clears 51 and no dimmed line
            // is left where the strip meets a card placed at 50.
            const int strip = int(offset) + 1;
            return position == SheetPosition::top ? QRect(0, 0, area.width(), strip)
                                                  : QRect(0, area.height() - strip, area.width(), strip);
        };
    if (withAdd) {
        auto *text = textView(QStringLiteral("+ 增加"), {.fontSize = 14.2});
        auto *label = new QWidget;
        label->setFixedHeight(40);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *ll = new FlexLayout(FlexAxis::row, label);
        ll->setMainAlignment(MainAxisAlignment::center);
        ll->addWidget(text);
        auto *dashed = new DashedContainer(label, {.color = ThemeColor::outline(), .radius = 6});
        auto *row = new TapBox(dashed, {.onPressed = onAdd, .padding = Insets::symmetric(20, 10),
                                        .color = ThemeColor::card(), .radius = Radii{},
                                        .height = kAddRowHeight, .alignment = Qt::AlignCenter});
        row->setObjectName(QStringLiteral("listSheetAdd"));
        // The row is made before the page exists, so the first call moves it onto the page. It
        // needs show() because setParent hides a widget. The QPointer turns null if the row is
        // destroyed, and the call then does nothing.
        page.arrange = [row = QPointer<TapBox>(row)](QWidget *p) {
            if (!row)
                return;
            if (row->parentWidget() != p) {
                row->setParent(p);
                row->show();
            }
            row->setGeometry(0, p->height() - int(kAddRowHeight), p->width(), int(kAddRowHeight));
        };
    }
    ModalRoute *route = SheetPage::open(card, std::move(page));
    auto closed = route->result();
    const std::any r = co_await closed;
    co_return anyAs<int>(r);
}
