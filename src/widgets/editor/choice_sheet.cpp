/*
 * Builds a scrolling card of choices, opens it as a modal route and turns the route's result into
 * an optional index. The entries are either ready widgets or views from a builder, and the built
 * ones get a tap handler here that closes the route with their index. A placement callback
 * measures the list to size and centre the card, and is run again once the event loop has turned.
 * The coroutine then waits for the route's result.
 */
#include "widgets/editor/choice_sheet.h"

#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/flex_layout.h"
#include "util/env.h"
#include "util/theme.h"

#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <cmath>

namespace {
// Greatest height of the card: the given limit, never above 80 % of the screen
// less the distance from its edge.
double heightLimit(const ChoiceSheetArgs &args, double screenHeight) {
    // A screen of 800 with no maxHeight and an offsetHeight of 50 gives min(800, 640 - 50) = 590.
    // A large offset can make this negative, which the placement callback catches with its minimum
    // of 20.
    return std::min(args.maxHeight.value_or(screenHeight), screenHeight * 0.8 - args.offsetHeight);
}
} // namespace

QCoro::Task<std::optional<int>> showChoiceSheet(ChoiceSheetArgs args) {
    auto *list = new QWidget;
    auto *column = new FlexLayout(FlexAxis::column, list);
    column->setCrossAlignment(CrossAxisAlignment::start);
    // Given children win: builder, itemCount and clickRet then have no effect, so such entries
    // must close the sheet themselves.
    if (!args.children.isEmpty()) {
        column->setContentsMargins(0, 5, 0, 5);
        for (QWidget *c : args.children)
            column->addWidget(c);
    } else {
        for (int i = 0; i < args.itemCount; ++i) {
            QWidget *view = args.builder ? args.builder(i) : new QWidget;
            // A view of a fixed height gives its entry that height.
            const std::optional<double> height =
                view->minimumHeight() > 0 && view->minimumHeight() == view->maximumHeight()
                    ? std::optional<double>(view->minimumHeight())
                    : std::nullopt;
            auto *entry = new ExIconButton({.text = view, .padding = Insets{}, .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                            .height = height, .borderRadius = Radii{}, .fillContent = true});
            entry->setObjectName(QStringLiteral("choiceEntry%1").arg(i));
            // The index travels as a plain int, the type anyAs<int> asks for after the wait.
            if (args.clickRet)
                entry->setOnPressed([entry, i] { ModalRoute::closeOwn(entry, i); });
            entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            column->addWidget(entry);
        }
    }
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() switches this flag on for its widget, so it has to be cleared after
    // that call for the card's colour to show through.
    list->setAutoFillBackground(false);

    auto *card = new DialogCard({}, 9, Insets::symmetric(0, 10));
    static_cast<FlexLayout *>(card->layout())->addWidget(scroll, 1); // the list takes the card's height
    card->setObjectName(QStringLiteral("choiceSheet"));
    card->color = args.backColor.value_or(ThemeColor::card());

    const double offset = args.offsetHeight;
    const std::optional<double> maxHeight = args.maxHeight;
    ModalRouteArgs ra{.barrierDismissible = true};
    // Holds list as a raw pointer, so it may only run while the card's content exists.
    ra.placement = [list, offset, maxHeight](const QRect &area, QWidget *) {
        const double screenH = ENV::screenSize.height() > 0 ? ENV::screenSize.height() : area.height();
        const double limit = heightLimit({.maxHeight = maxHeight, .offsetHeight = offset}, screenH);
        // An area 360 wide gives 320, one 1000 wide gives 400, and one below 40 gives 0.
        const int w = std::max(0, std::min(400, area.width() - 40));
        // Wrapped texts make the list taller at the card's width than its plain hint.
        const int content = (list->hasHeightForWidth() ? list->heightForWidth(w) : list->sizeHint().height()) + 20;
        // The 20 added to the content covers the card's padding of 10 above and below. A list of
        // 900 under a limit of 590 in an area 700 high gives 590 and scrolls.
        const int h = std::max(20, std::min({content, int(std::floor(limit)), area.height()}));
        return QRect(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
    };
    ModalRoute *route = ModalRoute::open(card, std::move(ra));
    // Placed again once the entries are polished and laid out.
    QPointer<ModalRoute> placed(route);
    // With the route as context object, Qt drops the call if the route is destroyed first.
    QTimer::singleShot(0, route, [placed] {
        if (placed)
            placed->relayout();
    });
    auto result = route->result();
    const std::any r = co_await result;
    co_return anyAs<int>(r);
}
