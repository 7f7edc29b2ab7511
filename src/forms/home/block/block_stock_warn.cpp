/*
 * Fills two dashboard cards, one with goods outside their stock limits and one with batches near
 * or past expiry. In both, loadData awaits the model, drops a reply that is late or empty, stores
 * the rows and rebuilds; buildBody then turns the stored rows into tappable lines. A line
 * remembers its index, not its item, so the lists may only change together with a rebuild. The
 * helpers in block_stock_warn build the text columns and open the target screens for both cards.
 */
#include "forms/home/block/block_stock_warn.h"
#include "forms/report/stock/stock_query_info_form.h"

#include "forms/form_stand_ins.h"
#include "pages/report/stock/batch_exp_query_page.h"
#include "pages/report/stock/stock_query_info_page.h"
#include "pages/report/stock/stock_warn_list_page.h"
#include "util/env.h"
#include "forms/home/block/block_parts.h"
#include "forms/home/block/block_rank.h"
#include "model/home_model.h"
#include "util/home_theme.h"
#include "util/pub_function.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace block_stock_warn {

// Lines of centred or left-aligned texts, one over the other.
QWidget *lines(const QList<QWidget *> &texts) {
    auto *w = new QWidget;
    auto *l = BlockParts::column(w, 2);
    for (QWidget *t : texts)
        l->addWidget(t);
    // Ignoring the width hint leaves the column's width to the stretch factor given by the caller,
    // so columns line up from row to row whatever their texts.
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return w;
}

SuperRichText *centred(const QString &text, const TextStyle &style) {
    return new SuperRichText({}, text, {.style = style, .textAlign = Qt::AlignHCenter});
}

QWidget *heading(const QString &text) {
    auto *t = textView(text, TST::bodyBold());
    t->setObjectName(QStringLiteral("warnHeading"));
    return t;
}

TapBox *more(const QString &name, std::function<void()> tap) {
    auto *m = new TapBox(textView(QStringLiteral("更多"), TST::smallPrimary()),
                         {.onPressed = std::move(tap), .alignment = Qt::AlignCenter, .fill = false});
    m->setObjectName(name);
    return m;
}

// Returns without waiting for the tab: the task is dropped, and Q_UNUSED only quiets the warning
// about it.
void openTab(QWidget *screen, const QString &route) {
    auto opening = FormRoutes::newTab(screen, route);
    Q_UNUSED(opening);
}

// The counterpart of openTab for pages put up through Routes; it does not wait for a result
// either.
void openFloating(QWidget *page) {
    auto opening = Routes::inst().to(page);
    Q_UNUSED(opening);
}

// Flattens a list that may be absent and may hold empty entries: [a, none, b] becomes [a, b], and
// no list becomes an empty one. Row indexes therefore count the entries that are left, not those
// of the reply. A template, so that both lists of the reply can use it whatever their row type, as
// long as it converts to GoodsStockWarnItem.
template <class Row>
QList<GoodsStockWarnItem> present(const std::optional<QList<Opt<Row>>> &list) {
    QList<GoodsStockWarnItem> out;
    for (const Opt<Row> &r : list.value_or(QList<Opt<Row>>()))
        if (r)
            out.append(*r);
    return out;
}

} // namespace block_stock_warn

// ---- BlockGoodsStockWarn

BlockGoodsStockWarn::BlockGoodsStockWarn(QWidget *parent) : HomeBlockState(parent) { BlockParts::followLook(this); }

QCoro::Task<> BlockGoodsStockWarn::loadData() {
    countLoad();
    QPointer<BlockGoodsStockWarn> self(this);
    // Taken before the await and compared after it, so that of two overlapping loads only the
    // later one may write the lists.
    const int gen = ++generation_;
    auto loading = HomeModel::goodsStockWarn();
    std::optional<GoodsStockWarnData> data = co_await loading;
    if (!self || gen != self->generation_ || !data)
        co_return; // a failure or a reply without data keeps the lists
    // A reply that has data but lacks one of the lists empties that list, unlike a reply without
    // data, which changes nothing.
    self->upper_ = block_stock_warn::present(data->upperList);
    self->lower_ = block_stock_warn::present(data->lowerList);
    self->rebuild();
}

// An index out of range is ignored. The warehouse is passed on only outside a desktop run; the
// desktop form gets 0 in its place. A missing goods id is sent as 0.
void BlockGoodsStockWarn::tapUpper(int index) {
    if (index < 0 || index >= upper_.size())
        return;
    if (!ENV::isDesktopApp) {
        block_stock_warn::openFloating(new StockQueryInfoPage(upper_[index].id.value_or(0), upper_[index].whseId));
        return;
    }
    (void)StockQueryInfoForm::open(upper_[index].id.value_or(0), 0);
}

// Takes the same page on every platform, so there is no desktop branch as in tapUpper.
void BlockGoodsStockWarn::tapLower(int index) {
    if (index >= 0 && index < lower_.size())
        block_stock_warn::openFloating(new StockQueryInfoPage(lower_[index].id.value_or(0), lower_[index].whseId));
}

// The flag picks the warnType string, which both the page and the desktop form receive to know
// which list to show.
void BlockGoodsStockWarn::tapMore(bool upper) {
    const QString warnType = upper ? QStringLiteral("upper") : QStringLiteral("lower");
    if (!ENV::isDesktopApp) {
        block_stock_warn::openFloating(new StockWarnListPage(warnType));
        return;
    }
    block_stock_warn::openTab(FormStandIns::stockWarnListForm(warnType), QStringLiteral("StockWarnListForm"));
}

// Lays out photo, code over name, and warehouse over figures with stretch 1 : 3 : 2. The caller
// wraps the result in the TapBox, so nothing here handles taps.
QWidget *BlockGoodsStockWarn::rowView(const GoodsStockWarnItem &item, bool upper) {
    auto *line = new QWidget;
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    auto *photo = new LoadImage({.path = item.photo.value_or(QString()), .width = 40, .height = 40,
                                 .style = BlockGoodsRank::photoStyle(), .radius = 5});
    photo->setObjectName(QStringLiteral("warnPhoto"));
    auto *photoBox = block_stock_warn::lines({photo});
    h->addWidget(photoBox, 1);
    h->addWidget(block_stock_warn::lines({textView(item.code.value_or(QString()), TST::caption()),
                                          textView(item.name.value_or(QString()), TST::detail())}),
                 3);
    // A missing limit leaves the place after the slash empty instead of showing 0, which would
    // read as a real limit.
    const std::optional<int> limit = upper ? item.upperLimit : item.lowerLimit;
    // The signs around each number tie it to the MarkerText with the same sign and so to its
    // colour. A stock of 3 with a limit of 10 is passed as "┋3┋ / ‡10‡".
    auto *figures = new SuperRichText(
        {MarkerText{QStringLiteral("┋"), {.fontSize = 13, .fontWeight = 700, .color = HomeColor::stockWarnQty()}},
         MarkerText{QStringLiteral("‡"), {.fontSize = 13, .fontWeight = 700, .color = HomeColor::stockChosen()}}},
        QStringLiteral("┋%1┋ / ‡%2‡").arg(roundToQty(item.qty), limit ? QString::number(*limit) : QString()),
        {.style = TST::body(), .textAlign = Qt::AlignHCenter});
    figures->setObjectName(QStringLiteral("warnFigures"));
    h->addWidget(block_stock_warn::lines(
                     {block_stock_warn::centred(item.whseName.value_or(QString()), TST::detail()),
                      block_stock_warn::centred(upper ? QStringLiteral("库存 / 上限") : QStringLiteral("库存 / 下限"),
                                                TST::caption()),
                      figures}),
                 2);
    return line;
}

QWidget *BlockGoodsStockWarn::buildBody() {
    auto *body = new QWidget;
    auto *col = BlockParts::column(body, 6);
    col->addWidget(BlockParts::title(QStringLiteral("库存预警")));
    auto *inner = new QWidget;
    auto *rows = BlockParts::column(inner, 8);
    // Adds one group of rows to the card, or nothing at all, not even the heading, when its list
    // is empty. It captures by reference and may do so because it is called only inside buildBody.
    const auto section = [&](const QString &title, const QList<GoodsStockWarnItem> &list, bool upper) {
        if (list.isEmpty())
            return;
        rows->addWidget(block_stock_warn::heading(title));
        for (int i = 0; i < list.size(); ++i) {
            // These captures are by value because the handler runs long after section has
            // returned. The index fits the list the row was built from, and tapUpper and tapLower
            // check its range again.
            auto *tap = new TapBox(rowView(list[i], upper), {.onPressed = [this, i, upper] {
                                       upper ? tapUpper(i) : tapLower(i);
                                   }});
            tap->setObjectName(upper ? QStringLiteral("upperRow") : QStringLiteral("lowerRow"));
            rows->addWidget(tap);
        }
        // The list is not shortened here: five rows are shown in full with the link under them,
        // four without it.
        if (list.size() >= 5)
            rows->addWidget(block_stock_warn::more(upper ? QStringLiteral("upperMore") : QStringLiteral("lowerMore"),
                                                   [this, upper] { tapMore(upper); }));
    };
    section(QStringLiteral("积压"), upper_, true);
    section(QStringLiteral("缺货"), lower_, false);
    // Shown only when both lists are empty; one filled section is enough to leave it out.
    if (upper_.isEmpty() && lower_.isEmpty()) {
        auto *none = block_stock_warn::centred(QStringLiteral("无库存预警信息"), TST::caption());
        none->setObjectName(QStringLiteral("warnNone"));
        rows->addWidget(none);
    }
    col->addWidget(BlockParts::card(inner));
    return body;
}

// ---- BlockGoodsExpWarn

ExpiryLook expiryLook(const GoodsExpWarnData &row) {
    // A missing day count is taken as 0. The colour changes below 0: -1 gets the past colour, 0
    // and 1 the coming one.
    const int d = row.expireDays.value_or(0);
    return {row.expiryText(), row.expireText(), d < 0 ? HomeColor::expiryPast() : HomeColor::expiryComing()};
}

BlockGoodsExpWarn::BlockGoodsExpWarn(QWidget *parent) : HomeBlockState(parent) { BlockParts::followLook(this); }

QCoro::Task<> BlockGoodsExpWarn::loadData() {
    countLoad();
    QPointer<BlockGoodsExpWarn> self(this);
    const int gen = ++generation_;
    auto loading = HomeModel::goodsExpWarn();
    std::optional<QList<GoodsExpWarnData>> rows = co_await loading;
    // self comes first, as its generation may only be read while the widget lives. A failed or
    // overtaken load keeps the rows on show.
    if (!self || gen != self->generation_ || !rows)
        co_return;
    self->rows_ = std::move(*rows);
    self->rebuild();
}

// Ignores an index outside the rows; a missing goods id is passed as 0, and the warehouse goes
// along as it came.
void BlockGoodsExpWarn::tapRow(int index) {
    if (index >= 0 && index < rows_.size())
        block_stock_warn::openFloating(new StockQueryInfoPage(rows_[index].goodsId.value_or(0), rows_[index].whseId));
}

void BlockGoodsExpWarn::tapMore() { block_stock_warn::openFloating(new BatchExpQueryPage(1)); }

QWidget *BlockGoodsExpWarn::buildBody() {
    auto *body = new QWidget;
    auto *col = BlockParts::column(body, 6);
    col->addWidget(BlockParts::title(QStringLiteral("保质期预警")));
    auto *inner = new QWidget;
    auto *rows = BlockParts::column(inner, 8);
    for (int i = 0; i < rows_.size(); ++i) {
        const GoodsExpWarnData &r = rows_[i];
        auto *line = new QWidget;
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(block_stock_warn::lines({textView(r.goodsCode.value_or(QString()), TST::caption()),
                                              textView(r.goodsName.value_or(QString()), TST::detail())}),
                     3);
        // Batch code and quantity share one text, such as "B7 x 12". Without a code the text
        // starts at the " x ".
        h->addWidget(block_stock_warn::lines({textView(QStringLiteral("批次"), TST::caption()),
                                              textView(r.batchCode.value_or(QString()) + QStringLiteral(" x ")
                                                           + roundToQty(r.stockQty),
                                                       TST::detail())}),
                     2);
        const ExpiryLook look = expiryLook(r);
        // Collected first because the date is optional: with an empty date the column holds the
        // day text alone rather than a blank line above it.
        QList<QWidget *> right;
        if (!look.date.isEmpty()) {
            auto *date = block_stock_warn::centred(look.date, TST::detail());
            date->setObjectName(QStringLiteral("expiryDate"));
            right.append(date);
        }
        auto *days = block_stock_warn::centred(look.days, {.fontSize = 12, .fontWeight = 700, .color = look.colour});
        days->setObjectName(QStringLiteral("expiryDays"));
        right.append(days);
        h->addWidget(block_stock_warn::lines(right), 2);
        auto *tap = new TapBox(line, {.onPressed = [this, i] { tapRow(i); }});
        tap->setObjectName(QStringLiteral("expiryRow"));
        rows->addWidget(tap);
    }
    // The link and the empty text exclude each other; one to four rows get neither.
    if (rows_.isEmpty()) {
        auto *none = block_stock_warn::centred(QStringLiteral("无预警数据"), TST::caption());
        none->setObjectName(QStringLiteral("expiryNone"));
        rows->addWidget(none);
    } else if (rows_.size() >= 5) {
        rows->addWidget(block_stock_warn::more(QStringLiteral("expiryMore"), [this] { tapMore(); }));
    }
    col->addWidget(BlockParts::card(inner));
    return body;
}
