/*
 * Shows one article's stock movement over a period: a head with photo and dates, a card with
 * opening, movement and closing figures, and a paged history below. The figures are worked out
 * from the data_ passed in, while the history is fetched page by page into rows_ through paging_.
 * The widgets are created in setUp(), which runs once and then starts the first load. Scrolling to
 * the end, or a list too short to scroll, calls loadHistory() again, and syncList() brings the
 * footer and row count in line with rows_. Pressing a row opens its bill.
 */
#include "pages/report/goods/goods_jxc_info_page.h"

#include "model/stock_model.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/state_page/frame_parts.h"
#include "util/state_page/list_page_state.h"
#include "util/stock_theme.h"
#include "util/theme.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/load_image.h"
#include "widgets/shell/widget_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace goods_jxc_info_page {
namespace {
constexpr int kJxcHistoryIcon = 58988;

// Any exception from the date conversion is caught, so one odd date cannot stop a row from being
// built. The fallback keeps the first ten characters, which for an ISO text is the year, month and
// day without the time; a missing date gives an empty text.
QString jxcSafeDay(const std::optional<QString> &text) {
    try {
        return timeStrToStr(text);
    } catch (...) {
        return text.value_or(QString()).left(10);
    }
}
} // namespace
} // namespace goods_jxc_info_page

using namespace goods_jxc_info_page;

GoodsJxcInfoPage::GoodsJxcInfoPage(GoodsJxcListData jxcData, QDateTime startDate, QDateTime endDate, QWidget *parent)
    : QWidget(parent), data_(std::move(jxcData)), start_(std::move(startDate)), end_(std::move(endDate)) {
    setObjectName(QStringLiteral("GoodsJxcInfoPage"));
    // Set before the first load can start, as the request callback in loadHistory() receives its
    // page size from paging_.
    paging_.pageSize = kPageSize;
    fillBackground(this, ThemeColor::scaffoldBackground());
    // Built once shown (or on the next turn): the figures need the firm's decimals.
    QTimer::singleShot(0, this, [this] { setUp(); });
}

// A widget can be shown many times; setUp() returns at once on every call after the first.
void GoodsJxcInfoPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    setUp();
}

void GoodsJxcInfoPage::setUp() {
    // list_ doubles as the mark that the page is built. Whichever of the timer and showEvent()
    // comes first does the work; without this test the other would add a second set of widgets and
    // load the history twice.
    if (list_)
        return;
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(buildListTitleBar(textView(QStringLiteral("进销存详情"), TST::contentBold()), true, {}));
    l->addWidget(buildHead());
    l->addSpacing(10);
    l->addWidget(buildFigures());
    auto *section = new QWidget;
    auto *sl = new QHBoxLayout(section);
    sl->setContentsMargins(15, 10, 20, 10);
    sl->setSpacing(0);
    sl->addWidget(new ExIcon(kJxcHistoryIcon, {.color = StockColor::scanGreen(), .size = 20}));
    sl->addWidget(textView(QStringLiteral("  进销存历史"), TST::bodyBold()), 1);
    l->addWidget(section);
    // Rows are built on request by index, so rows_ has to hold the data before the row count is
    // raised.
    list_ = new LazyList([this](int row) { return buildRow(row); }, {});
    list_->setObjectName(QStringLiteral("jxcHistory"));
    // The footer starts in its loading state because the first request follows at the end of this
    // function. It must exist before then, since syncList() uses it without a test.
    footer_ = new ListFooter({.loading = true});
    list_->setFooter(footer_);
    l->addWidget(list_, 1);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { listenScroll(); });
    auto loading = loadHistory(true);
    Q_UNUSED(loading);
}

// Each line has exactly three cells, label, quantity and amount, and buildFigures() reads them by
// index. The movement cells ask for a sign, the opening and closing ones do not.
QList<QStringList> GoodsJxcInfoPage::figureLines(const GoodsJxcListData &d) {
    const QString unit = d.unitName.value_or(QString());
    const auto qty = [&unit](double v, bool sign) {
        return QStringLiteral("┋") + roundToQty(v, {.sign = sign}) + QStringLiteral("┋") + unit;
    };
    const auto total = [](double v, bool sign) {
        return QStringLiteral("┋") + roundToTotal(v, {.sign = sign}) + QStringLiteral("┋元");
    };
    // Transfers have no line but count in the closing one.
    const double endQty = d.upQty + d.purQty + d.saleQty + d.transQty + d.adjQty;
    const double endTotal = d.upTotal + d.purTotal + d.saleTotal + d.transTotal + d.adjTotal;
    return {{QStringLiteral("上期库存"), qty(d.upQty, false), total(d.upTotal, false)},
            {QStringLiteral("本期进货"), qty(d.purQty, true), total(d.purTotal, true)},
            {QStringLiteral("本期销售"), qty(d.saleQty, true), total(d.saleTotal, true)},
            {QStringLiteral("库存调整"), qty(d.adjQty, true), total(d.adjTotal, true)},
            {QStringLiteral("期末库存"), qty(endQty, false), total(endTotal, false)}};
}

QWidget *GoodsJxcInfoPage::buildHead() {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("jxcHead"));
    row->setFixedHeight(70);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(15, 10, 5, 0);
    l->setSpacing(0);
    auto *photo = new LoadImage({.path = data_.photo.value_or(QString()), .width = 50, .height = 50,
                                 .style = QStringLiteral("?imageMogr2/crop/200x200/gravity/center"), .radius = 9});
    photo->setFixedSize(50, 50);
    l->addWidget(photo, 0, Qt::AlignTop);
    l->addSpacing(10);
    auto *texts = new QWidget;
    auto *tl = new QVBoxLayout(texts);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(2);
    tl->addWidget(new SuperRichText({}, data_.goodsCode.value_or(QString()),
                                    {.style = TST::bodyBold(), .maxLines = 1, .overflow = TextOverflow::ellipsis}));
    tl->addWidget(new SuperRichText({}, data_.goodsName.value_or(QString()),
                                    {.style = TST::note(), .maxLines = 2, .overflow = TextOverflow::ellipsis}));
    tl->addStretch(1);
    // The Ignored policy keeps a long code or name from widening the row; the texts take what the
    // photo and the period leave over.
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(texts, 1);
    auto *period = new SuperRichText({}, timeToStr(start_) + QStringLiteral("\n至\n") + timeToStr(end_),
                                     {.style = StockStyle::tiny(), .textAlign = Qt::AlignHCenter});
    period->setObjectName(QStringLiteral("jxcPeriod"));
    l->addWidget(period, 0, Qt::AlignTop);
    l->addSpacing(10);
    return row;
}

QWidget *GoodsJxcInfoPage::buildFigures() {
    auto *body = new QWidget;
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(10);
    const QList<MarkerText> marks{MarkerText{QStringLiteral("┋"), TST::body()}};
    const QList<QStringList> figures = figureLines(data_);
    for (int i = 0; i < figures.size(); ++i) {
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("figureLine%1").arg(i));
        auto *hl = new QHBoxLayout(line);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->setSpacing(5);
        const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        for (int c = 0; c < 3; ++c) {
            auto *t = new SuperRichText(marks, figures[i][c], {.style = TST::note(), .textAlign = aligns[c]});
            // Ignoring the natural width and giving each cell a stretch of 1 makes three equal
            // columns, so the figures line up from one line to the next.
            t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            hl->addWidget(t, 1);
        }
        bl->addWidget(line);
    }
    auto *card = new CardContainer({body}, {.padding = Insets{10, 10, 10, 10}});
    card->setObjectName(QStringLiteral("jxcFigures"));
    figures_ = card;
    return card;
}

QWidget *GoodsJxcInfoPage::buildRow(int index) {
    // An index outside rows_ gets no widget; the test also protects the reference taken below.
    if (index < 0 || index >= rows_.size())
        return nullptr;
    const GoodsJxcInfoData &r = rows_[index];
    auto *content = new QWidget;
    auto *l = new QHBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    auto *left = new QWidget;
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(2);
    // A missing type is looked up as 0, and a type not found in the configuration leaves the name
    // blank instead of failing.
    const auto config = Firm::billConfigList.constFind(r.typeId.value_or(0));
    const QString typeName =
        config != Firm::billConfigList.constEnd() ? config->typeName.value_or(QString()) : QString();
    ll->addWidget(textView(typeName, TST::bodyBold()));
    ll->addWidget(textView(jxcSafeDay(r.date), TST::caption()));
    ll->addWidget(textView(r.summary.value_or(QString()), TST::caption()));
    left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(left, 1);
    const QList<MarkerText> marks{MarkerText{QStringLiteral("┋"), StockStyle::smallBold()}};
    auto *figures = new SuperRichText(marks,
                                      QStringLiteral("数量：┋") + roundToQty(r.qty, {.sign = true}) +
                                          QStringLiteral("┋\n金额：┋") + roundToTotal(r.total, {.sign = true}) +
                                          QStringLiteral("┋"),
                                      {.style = TST::caption(), .textAlign = Qt::AlignRight});
    figures->setObjectName(QStringLiteral("jxcFigures"));
    l->addWidget(figures, 0, Qt::AlignVCenter);
    // r refers into rows_, which a reload clears and an append may move, so the press handler
    // keeps its own copy.
    const GoodsJxcInfoData copy = r;
    QPointer<GoodsJxcInfoPage> self(this);
    auto *tap = new TapBox(content, {.onPressed =
                                         [self, copy] {
                                             if (self)
                                                 self->openBill(copy);
                                         },
                                     .padding = Insets{10, 5, 10, 5},
                                     .margin = Insets::all(5),
                                     .color = ThemeColor::listItem(),
                                     .radius = Radii::all(5)});
    tap->setObjectName(QStringLiteral("jxcRow"));
    return tap;
}

// Loads one page, with reBuild true for starting over and false for going on. Nothing happens
// before setUp() has made the list, or when paging_.start() refuses the request.
QCoro::Task<> GoodsJxcInfoPage::loadHistory(bool reBuild) {
    if (!list_)
        co_return;
    // A row without its goods has no history to ask for.
    if (!data_.goodsId) {
        // Marking the end here also stops listenScroll() from asking again, and it guarantees that
        // goodsId has a value where it is dereferenced below.
        paging_.noMore = true;
        syncList();
        co_return;
    }
    if (!paging_.start(reBuild))
        co_return;
    // The three callbacks split the work: the first empties the data and the list together, so no
    // row outlives its data; the second refreshes the footer and then sends the request; the third
    // appends the new rows behind those already there.
    auto loading = paging_.run<GoodsJxcInfoData>(
        this,
        [this] {
            rows_.clear();
            list_->reset(0);
        },
        [this](int page, int pageSize) {
            syncList();
            return StockModel::getGoodsJxcHistory(start_, end_, *data_.goodsId, page, pageSize);
        },
        [this](QList<GoodsJxcInfoData> got) { rows_.append(std::move(got)); });
    // On a false result the function ends without touching the list or the footer.
    if (!co_await loading)
        co_return;
    syncList();
    // A page too short to scroll asks for the next.
    QTimer::singleShot(0, this, [this] {
        if (!paging_.loading && !paging_.noMore && list_->contentHeight() <= list_->viewport()->height() && isVisible()) {
            auto more = loadHistory(false);
            Q_UNUSED(more);
        }
    });
}

// Call this after each change to rows_ or to the paging state, because neither the footer nor the
// list watches them.
void GoodsJxcInfoPage::syncList() {
    footer_->setState(paging_.noMore, paging_.loading, int(rows_.size()));
    list_->setRowCount(int(rows_.size()));
}

void GoodsJxcInfoPage::listenScroll() {
    QScrollBar *bar = list_->verticalScrollBar();
    // Only the very end counts: with a maximum of 900, a value of 899 does nothing and 900 loads.
    // A list that cannot scroll sends no valueChanged at all, which is why loadHistory() checks
    // for short pages itself. The loading test keeps repeated scroll signals from starting a
    // second request.
    if (paging_.loading || paging_.noMore || bar->value() < bar->maximum())
        return;
    auto more = loadHistory(false);
    Q_UNUSED(more);
}

void GoodsJxcInfoPage::openBill(const GoodsJxcInfoData &row) {
    LoadingDialog::showToast(QStringLiteral("正在加载单据信息..."));
    // In a history row the bill's id is the field id, passed on under the key billId; a missing id
    // or type goes out as 0.
    WidgetRoutes::Json arguments{{"typeId", row.typeId.value_or(0)}, {"billId", row.id.value_or(0)}};
    WidgetRoutes::toNamed(QStringLiteral("BillInfoPage"), arguments);
}
