/*
 * Shows the stock of one goods: its head figures, a tile per warehouse, a summary by SKU, the
 * stock limits, and below them a paged ledger. Two loads run side by side: loadStockInfo fetches
 * the record into info_, loadPageData the ledger for the chosen warehouse and search. The choice
 * in whseId_, with 0 for all warehouses, drives the rest: buildSkuList derives the rows, average
 * cost and summary from it, and redraw then rebuilds the widgets from those members. So the choice
 * is set first, buildSkuList comes next, and redraw and reloadLedger follow only if it returned
 * true. Replies that arrive after a newer request are dropped.
 */
#include "pages/report/stock/stock_query_info_page.h"

#include "forms/report/stock/stock_query_info_form.h"
#include "json/number_text.h"
#include "model/stock_model.h"
#include "pages/base/goods/goods_info_page.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/state_page/frame_parts.h"
#include "util/stock_theme.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/load_image.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/money_text.h"
#include "widgets/text/super_rich_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace stock_query_info_page {
namespace {

constexpr int kSqiArrowIcon = 59148;
constexpr int kSqiEditIcon = 58945;
constexpr int kSqiSearchIcon = 59260;
// Height over width of a warehouse tile: one 80 high becomes 80 / 0.82, about 98 wide.
constexpr double kSqiTileRatio = 0.82;
const QString kSqiPhotoStyle = QStringLiteral("?imageMogr2/crop/200x200/gravity/center");

// A block whose presses outside its tiles count: the tiles take their own.
class OutsideTiles : public QWidget {
public:
    explicit OutsideTiles(std::function<void()> onPressed) : onPressed_(std::move(onPressed)) {}

protected:
    // Accepting the press makes Qt send the matching release here; an ignored press would pass to
    // the parent and the release with it.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    // A press counts only when it is let go inside the block, so dragging out cancels it.
    void mouseReleaseEvent(QMouseEvent *e) override {
        e->accept();
        // The handler replaces the list header this widget sits in, so it is queued until the
        // mouse event is over. With `this` as context Qt drops the call if the widget is destroyed
        // first, and the function is copied so that it does not depend on the member.
        if (onPressed_ && rect().contains(e->position().toPoint()))
            QMetaObject::invokeMethod(this, [f = onPressed_] { f(); }, Qt::QueuedConnection);
    }

private:
    std::function<void()> onPressed_;
};

// Installs the layout on `w`, which then owns it. Margins are zero unless given, in place of the
// style's default ones.
QVBoxLayout *sqiColumn(QWidget *w, int spacing = 0, const QMargins &m = {}) {
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(m);
    l->setSpacing(spacing);
    return l;
}

// Returns its argument, so a text can be named inside the call that adds it.
SuperRichText *sqiNamed(SuperRichText *t, const char *name) {
    t->setObjectName(QLatin1String(name));
    return t;
}

// A SKU by its spec, colour and size ids.
struct SqiSkuKey {
    int spec, color, size;
    bool operator==(const SqiSkuKey &) const = default;
};
// Has to use the same three ids as the comparison, since QHash needs equal keys to hash alike. It
// stays in the key's namespace, where QHash finds it by argument lookup.
size_t qHash(const SqiSkuKey &k, size_t seed = 0) { return qHashMulti(seed, k.spec, k.color, k.size); }

// The whole days from today to a date text; none without a date.
std::optional<int> daysUntil(const std::optional<QString> &date, const QDate &today) {
    // Both a missing date and a text that does not parse end as none, so callers have one case to
    // handle. Otherwise the count is 0 today and negative once the date is past; a time after the
    // first ten characters is ignored.
    if (!date || date->isEmpty())
        return std::nullopt;
    const QDate d = QDate::fromString(date->left(10), Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return int(today.daysTo(d));
}

QString dayText(const std::optional<QString> &date) {
    if (!date || date->isEmpty())
        return QString();
    // A date text the formatter rejects is shown by its first ten characters instead of ending the
    // whole summary with an exception.
    try {
        return timeStrToStr(*date);
    } catch (...) {
        return date->left(10);
    }
}

// The marks choose the colour and must match detailMarks in buildSummary: ┋ is plain, ║ due, ▓
// past. With 7 warning days, 6 days left gets ║ and 7 days left gets ┋; the day itself is always
// ║.
QString expiryNote(int days, int warnDays) {
    if (days > 0)
        return days < warnDays ? QStringLiteral("，║余%1天║").arg(days) : QStringLiteral("，┋余%1天┋").arg(days);
    if (days < 0)
        return QStringLiteral("，▓过期%1天▓").arg(-days);
    return QStringLiteral("，║已到期║");
}

} // namespace
} // namespace stock_query_info_page

using namespace stock_query_info_page;
using Detail = StockInfoDataWhseListDetail;

// ---- what the page works out

QList<Detail> StockQueryInfoPage::mergeWarehouses(const StockInfoData &info) {
    // Adds up the rows of the same SKU over all warehouses, in first-seen order: 5 pieces in one
    // warehouse and 3 in another become one row of 8. Names, unit rate and the other fields stay
    // those of the first row.
    QList<Detail> out;
    const bool batches = info.batchState.value_or(false);
    // Maps a SKU to its position in `out`. A position stays right when the list grows, where a
    // pointer to the row would not.
    QHash<SqiSkuKey, qsizetype> at;
    for (const StockInfoDataWhseList &w : info.whseList)
        for (const Detail &row : w.detail) {
            // Goods kept by batch are not merged: each warehouse's row goes out as it is, and
            // groupSkus brings them together while listing each batch.
            if (!batches) {
                // A missing id counts as 0, so rows that lack a colour or size still meet under
                // one key.
                const SqiSkuKey key{row.specId.raw().value_or(0), row.colorId.raw().value_or(0),
                                    row.sizeId.raw().value_or(0)};
                const auto found = at.constFind(key);
                if (found != at.constEnd()) {
                    Detail &earlier = out[*found];
                    earlier.qty += row.qty;
                    earlier.total += row.total;
                    earlier.batchList.append(row.batchList);
                    // The serial numbers of every warehouse stay listed.
                    earlier.snList.append(row.snList);
                    continue;
                }
                // Has to come before the append: the size at this point is the index the row is
                // about to get.
                at.insert(key, out.size());
            }
            out.append(row);
        }
    return out;
}

// Puts a comma after each line except empty ones and bare line breaks, the last line included. "L
// x 2", a break and "M x 1" become "L x 2，", a new line, then "M x 1，".
QString StockQueryInfoPage::joinChildStr(const QStringList &lines) {
    QString out;
    for (const QString &line : lines) {
        out += line;
        if (!line.isEmpty() && line != QLatin1String("\n"))
            out += QStringLiteral("，");
    }
    return out;
}

// Groups the rows by one dimension and writes the others into the group's detail text. Returns
// none for goods without units, batches, colours, sizes or serial numbers, and then buildSkuList
// leaves the summary as it was.
std::optional<LinkedMap<int, StockSkuGroup>> StockQueryInfoPage::groupSkus(const StockInfoData &info,
                                                                           const QList<Detail> &rows,
                                                                           const QDate &today) {
    enum class Dim { spec, color, size };
    Dim dim;
    const bool batches = info.batchState.value_or(false);
    // The first match wins. Goods with both several units and colours are grouped by unit, and the
    // colours move into the detail; serial numbers decide only when nothing else does.
    if (info.unitType.value_or(0) > 0 || batches)
        dim = Dim::spec;
    else if (info.colorCount.value_or(0) >= 1)
        dim = Dim::color;
    else if (info.sizeCount.value_or(0) >= 1)
        dim = Dim::size;
    else if (info.snState.value_or(false))
        dim = Dim::spec;
    else
        return std::nullopt;
    const bool expiry = info.expState.value_or(false);
    const bool serials = info.snState.value_or(false);
    const int warnDays = info.warnDays.value_or(0);
    // A row without the id falls under key 0, so it is still counted in a group.
    const auto keyOf = [dim](const Detail &r) {
        switch (dim) {
        case Dim::spec:
            return r.specId.raw().value_or(0);
        case Dim::color:
            return r.colorId.raw().value_or(0);
        case Dim::size:
            return r.sizeId.raw().value_or(0);
        }
        // The switch handles each Dim value; this return only gives the lambda a result on every
        // path.
        return 0;
    };
    const auto nameOf = [dim](const Detail &r) {
        switch (dim) {
        case Dim::spec:
            return r.specName.value_or(QString());
        case Dim::color:
            return r.colorName;
        case Dim::size:
            return r.sizeName.value_or(QString());
        }
        return QString();
    };

    // The rows of each key in order, the keys in first-seen order.
    LinkedMap<int, QList<qsizetype>> byKey;
    // Keeps positions in `rows` instead of copies of the rows, whose batch and serial lists can be
    // long.
    for (qsizetype i = 0; i < rows.size(); ++i)
        byKey[keyOf(rows[i])].append(i);

    LinkedMap<int, StockSkuGroup> groups;
    for (const auto &[key, members] : byKey) {
        double qtySum = 0, amountSum = 0;
        // Starts empty for each group, so the first row of a group never gets a line break before
        // it.
        QString lastColor;
        QStringList lines;
        StockSkuGroup group;
        for (qsizetype i : members) {
            const Detail &r = rows[i];
            // A batch row whose batch list is empty takes the other branch and is described by
            // colour and size.
            if (batches && !r.batchList.isEmpty()) {
                for (qsizetype b = 0; b < r.batchList.size(); ++b) {
                    const auto &batch = r.batchList[b];
                    // Each batch on a line of its own, also those of the group's next warehouse.
                    const bool after = b > 0 || std::any_of(lines.cbegin(), lines.cend(), [](const QString &l) { return !l.isEmpty(); });
                    QString line = after ? QStringLiteral("\n") : QString();
                    line += QStringLiteral("┋批号：") + batch.code.value_or(QString()) + QStringLiteral("  x  ") +
                            (batch.qty ? roundToQty(batch.qty) : QString()) + QStringLiteral("┋");
                    if (expiry) {
                        line += QStringLiteral("\n生产日：") + dayText(batch.prodDate) + QStringLiteral("\n到期日：") +
                                dayText(batch.expDate);
                        // A batch without an expiry date has no note (it has not expired).
                        if (const std::optional<int> days = daysUntil(batch.expDate, today))
                            line += expiryNote(*days, warnDays);
                    }
                    lines << line;
                }
            } else {
                // The grouping dimension is left out, as it already stands in the group's name.
                QStringList names;
                if (dim != Dim::color && !r.colorName.isEmpty())
                    names << r.colorName;
                if (dim != Dim::size && r.sizeName && !r.sizeName->isEmpty())
                    names << *r.sizeName;
                // Breaks the line when the colour changes, so the sizes of one colour stay
                // together. Rows red/L 2, red/M 1 and blue/L 3 give "red•L x 2，red•M x 1，" and, on
                // the next line, "blue•L x 3，".
                if (dim != Dim::color && r.colorName != lastColor && !lastColor.isEmpty())
                    lines << QStringLiteral("\n");
                lastColor = r.colorName;
                QString line = names.join(QStringLiteral("•"));
                // Without colour or size the quantity is left out too, since the group's own total
                // already shows it.
                if (!line.isEmpty())
                    line += QStringLiteral(" x ") + roundToQty(r.qty, {.def = QStringLiteral("0")});
                // Serial numbers go onto the same line, also when that line has no names before
                // them.
                if (serials && !r.snList.isEmpty()) {
                    QStringList codes;
                    for (const auto &sn : r.snList)
                        codes << sn.snCode.value_or(QString());
                    line += QStringLiteral("序列号：") + codes.join(QStringLiteral(" ,  "));
                }
                lines << line;
            }
            qtySum += r.qty;
            amountSum += r.total;
            // A missing or zero rate divides by 1 below, but stays 0 in the group, where
            // buildSummary uses it to leave the amount out.
            const double rate = r.unitRate.value_or(0);
            // Written anew for each row: name and rate end up as the last row's, while quantity
            // and amount are the sums so far. The quantity is turned into the group's unit, so 24
            // pieces at a rate of 12 show as 2.
            group.name = nameOf(r);
            group.unitRate = rate;
            group.qty = qtySum / (rate == 0 ? 1 : rate);
            group.amount = amountSum;
        }
        group.detail = joinChildStr(lines);
        groups.insert(key, std::move(group));
    }
    return groups;
}

QStringList StockQueryInfoPage::warnLines(const StockInfoData &info, int whseId) {
    // An upper limit of 0 is no limit: it would mark every unit as overstock.
    const std::optional<int> upper =
        info.upperLimit && *info.upperLimit != 0 ? info.upperLimit : std::optional<int>();
    // Unlike the upper limit, a lower limit of 0 is kept; its line is shown and marks a shortage
    // only when the stock is negative.
    const std::optional<int> lower = info.lowerLimit;
    QStringList lines;
    if (!upper && !lower)
        return lines;
    // What the limits are compared with: the total over all warehouses, or the chosen warehouse's
    // own quantity.
    std::optional<double> ref = info.sumQty;
    if (whseId != 0) {
        // If the warehouse is not in the record this stays none, and the limits are listed without
        // a note. A warehouse found without a quantity counts as 0.
        ref.reset();
        for (const StockInfoDataWhseList &w : info.whseList)
            if (w.whseId.value_or(0) == whseId) {
                ref = w.qty.value_or(0);
                break;
            }
    }
    const QString unit = info.unitName.value_or(QString());
    // With a limit of 100 and 130 in stock the line carries an overstock note of 30. Stock equal
    // to the limit gets none.
    if (upper) {
        QString line = QStringLiteral("库存上限：") + QString::number(*upper);
        if (ref && *ref > *upper)
            line += QStringLiteral("　┋积压：") + kelvo::realQText(*ref - *upper) + unit + QStringLiteral("┋");
        lines << line;
    }
    // The mirror case: a limit of 10 with 4 in stock notes a shortage of 6. Both lines can appear
    // together.
    if (lower) {
        QString line = QStringLiteral("库存下限：") + QString::number(*lower);
        if (ref && *ref < *lower)
            line += QStringLiteral("　┋缺货：") + kelvo::realQText(*lower - *ref) + unit + QStringLiteral("┋");
        lines << line;
    }
    return lines;
}

// ---- the page

StockQueryInfoPage::StockQueryInfoPage(int goodsId, std::optional<int> whseId, QWidget *parent)
    : ListPageState<StockHistoryData>(parent), goodsId_(goodsId), whseId_(whseId.value_or(0)) {
    setObjectName(QStringLiteral("StockQueryInfoPage"));
    fillBackground(this, ThemeColor::scaffoldBackground());
    // The same kPageSize goes into the ledger request in loadPageData.
    pageSize = kPageSize;
    listPadding = Insets{0, 0, 0, 10};
    listMargin = Insets{10, 5, 10, 5};
    listRadius = Radii::all(9);
}

QWidget *StockQueryInfoPage::title() { return textView(QStringLiteral("库存详情"), TST::contentBold()); }

QCoro::Task<> StockQueryInfoPage::initialData() {
    // The record comes beside the first ledger page.
    auto loading = loadStockInfo();
    // Not awaited, so the ledger does not wait for the record. Its first page may therefore be
    // asked for before the record has settled the warehouse, which loadStockInfo makes up for with
    // a reload.
    Q_UNUSED(loading);
    co_return;
}

// Fetches the record, settles which warehouse is shown, and derives and draws the rest. It runs at
// the start and again after a cost change, so it keeps the warehouse the user has chosen.
QCoro::Task<> StockQueryInfoPage::loadStockInfo() {
    QPointer<StockQueryInfoPage> self(this);
    // Each call takes a new number. If a second load starts while the first is out, the first
    // reply finds a higher number and is dropped, even if it arrives last.
    const int generation = ++infoGeneration_;
    auto loading = StockModel::loadStockInfo(goodsId_);
    const std::optional<StockInfoData> found = co_await loading;
    if (!self || generation != infoGeneration_ || closing_)
        co_return;
    ++infoLoads_;
    // A failed load and an answer without goods both end as a record without a goods id; `found`
    // still tells them apart below.
    const StockInfoData record = found.value_or(StockInfoData{});
    if (!record.goodsId) {
        // On the first load there is nothing to show, so the page closes. Later the old figures
        // stay, with a message only when an answer did come.
        if (!loaded_) {
            Toast::show(QStringLiteral("没有库存详情"));
            closePage();
        } else if (found) {
            // A reload after a cost change: the figures shown stay, the user is told.
            Toast::show(QStringLiteral("没有库存详情"));
        }
        co_return;
    }
    info_ = record;
    loaded_ = true;
    // Kept to see below whether the record itself changed the warehouse, as only then is the
    // ledger out of step.
    const int before = whseId_;
    // With all warehouses asked for and only one in the record, that one is taken. Its name and
    // own cost price then apply instead of the merged figures.
    if (whseId_ == 0 && info_.whseList.size() == 1) {
        whseName_ = info_.whseList.first().whseName.value_or(QString());
        whseId_ = info_.whseList.first().whseId.value_or(0);
    } else if (whseId_ != 0 && !info_.whseList.isEmpty()) {
        // The index is looked up again by id, since the new record may list the warehouses in
        // another order. If the id is gone no tile is marked, and buildSkuList below closes the
        // page.
        highlight_.reset();
        for (int i = 0; i < info_.whseList.size(); ++i)
            if (info_.whseList[i].whseId.value_or(0) == whseId_) {
                highlight_ = i;
                whseName_ = info_.whseList[i].whseName.value_or(QString());
                whseId_ = info_.whseList[i].whseId.value_or(0);
                break;
            }
    }
    // These merged rows come from the previous record; buildSkuList merges again only when it
    // finds the list empty.
    allRows_.clear();
    if (!buildSkuList(whseId_))
        co_return;
    redraw();
    // The only warehouse chosen by the record: the ledger follows it.
    if (whseId_ != before)
        reloadLedger();
}

// Derives the rows, the average cost and the summary for one warehouse, or for all with 0. On
// false the page is about to close, so callers must stop there without redrawing or reloading.
bool StockQueryInfoPage::buildSkuList(int whseId) {
    if (whseId != 0) {
        const StockInfoDataWhseList *entry = nullptr;
        for (const StockInfoDataWhseList &w : info_.whseList)
            if (w.whseId.value_or(0) == whseId) {
                entry = &w;
                break;
            }
        if (!entry) {
            Toast::show(QStringLiteral("未找到此货品的库存"));
            closePage();
            return false;
        }
        // A single warehouse brings its own cost price in the record; for all warehouses it is
        // worked out below.
        averageCost_ = entry->price.value_or(0);
        rowsInView_ = entry->detail;
    } else {
        // Merged once per record and kept, so going back to all warehouses does not merge again.
        if (allRows_.isEmpty())
            allRows_ = mergeWarehouses(info_);
        rowsInView_ = allRows_;
        // Total value over total quantity: 300 over 20 gives 15. With no stock the cost is 0,
        // which avoids dividing by zero.
        averageCost_ = info_.sumQty != 0 ? info_.sumTotal / info_.sumQty : 0;
    }
    if (auto groups = groupSkus(info_, rowsInView_, Clock::today()))
        summary_ = std::move(*groups);
    return true;
}

// The flag lets the page close once only, and makes loadStockInfo ignore replies that still come
// in. The closing is queued because the callers are in the middle of the page's own methods and
// return through it.
void StockQueryInfoPage::closePage() {
    if (closing_)
        return;
    closing_ = true;
    QPointer<StockQueryInfoPage> self(this);
    QMetaObject::invokeMethod(
        this, [self] {
            if (self)
                ModalRoute::closeOwn(self);
        },
        Qt::QueuedConnection);
}

QCoro::Task<std::optional<QList<StockHistoryData>>> StockQueryInfoPage::loadPageData(int page) {
    QPointer<StockQueryInfoPage> self(this);
    // Copied before the await, as a tile press or a new search can change the members while the
    // request is out. The copies are both sent and compared afterwards.
    const int whse = whseId_;
    const QString search = search_;
    auto loading = StockModel::loadStockHistory(goodsId_, page, kPageSize, whse, search);
    QList<StockHistoryData> rows = co_await loading;
    // A page asked for another warehouse or search is dropped; the reload asked for it follows.
    if (!self || whse != self->whseId_ || search != self->search_)
        co_return std::nullopt;
    co_return rows;
}

// Not awaited: callers carry on while the ledger loads. The warehouse and search must be set
// before, because loadPageData reads them when it starts.
void StockQueryInfoPage::reloadLedger() {
    auto loading = loadListData(true);
    Q_UNUSED(loading);
}

// Rebuilds the head and the first list item from the members, leaving the ledger rows alone.
// Before the list exists only the head is filled; buildListFirstWidget makes the first item later
// from the same members.
void StockQueryInfoPage::redraw() {
    fillHead();
    if (listView())
        listView()->setHeader(buildFirst());
}

// ---- head

QWidget *StockQueryInfoPage::buildListHead() {
    headBox_ = new QWidget;
    headBox_->setObjectName(QStringLiteral("stockHead"));
    sqiColumn(headBox_);
    // Needs the column layout set just above, which fillHead clears and fills.
    fillHead();
    return headBox_;
}

// Can run before the record is here; it then draws blank texts and zeros, and the redraw after the
// load replaces them.
void StockQueryInfoPage::fillHead() {
    if (!headBox_)
        return;
    clearLayout(headBox_->layout());
    // The cast holds because buildListHead gives the box its layout through sqiColumn, which
    // creates a QVBoxLayout.
    auto *l = static_cast<QVBoxLayout *>(headBox_->layout());
    QPointer<StockQueryInfoPage> self(this);
    const bool hidden = !viewCostPrice();

    // The goods: picture, code, name, shelf life, and the way to its card.
    auto *goods = new QWidget;
    auto *gl = new QHBoxLayout(goods);
    gl->setContentsMargins(15, 10, 5, 0);
    gl->setSpacing(10);
    auto *photo = new LoadImage({.path = info_.goodsPhoto.value_or(QString()), .width = 55, .height = 55,
                                 .style = kSqiPhotoStyle, .radius = 5});
    photo->setFixedSize(55, 55);
    gl->addWidget(photo, 0, Qt::AlignTop);
    auto *texts = new QWidget;
    auto *tl = sqiColumn(texts, 2);
    tl->addWidget(sqiNamed(new SuperRichText({}, info_.goodsCode.value_or(QString()),
                                          {.style = TST::bodyBold(), .maxLines = 1, .overflow = TextOverflow::ellipsis}),
                        "goodsCode"));
    tl->addWidget(sqiNamed(new SuperRichText({}, info_.goodsName.value_or(QString()),
                                          {.style = TST::note(), .maxLines = 2, .overflow = TextOverflow::ellipsis}),
                        "goodsName"));
    if (info_.expState.value_or(false))
        tl->addWidget(sqiNamed(new SuperRichText({MarkerText{QStringLiteral("┋"),
                                                          {.fontSize = 13, .color = StockColor::expired()}}},
                                              QStringLiteral("保质期：┋") +
                                                  QString::number(info_.expDays.value_or(0)) + QStringLiteral("┋ 天"),
                                              {.style = TST::caption()}),
                            "shelfLife"));
    tl->addStretch(1);
    gl->addWidget(texts, 1);
    gl->addWidget(new ExIcon(kSqiArrowIcon, {.color = KitColor::secondaryText(), .size = 20}), 0, Qt::AlignVCenter);
    auto *goodsTap = new TapBox(goods, {.onPressed = [self] {
                                            if (self)
                                                self->openGoods();
                                        },
                                        .radius = Radii{}});
    goodsTap->setObjectName(QStringLiteral("goodsRow"));
    goodsRow_ = goodsTap;
    l->addWidget(goodsTap);

    // Average cost, stock and value.
    auto *totals = new QWidget;
    auto *row = new QHBoxLayout(totals);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(0);
    auto *cost = new QWidget;
    auto *cl = sqiColumn(cost, 2);
    cl->addWidget(new SuperRichText({}, QStringLiteral("成本均价"), {.style = TST::note(), .softWrap = false}));
    // This cost follows the chosen warehouse, whereas the quantity and value beside it are the
    // record's totals over all warehouses.
    auto *price = new PriceText({.price = averageCost_,
                                 .style = TST::primaryBold(),
                                 .hidden = hidden,
                                 .icon = new ExIcon(kSqiEditIcon, {.color = KitColor::secondaryText(), .size = 14})});
    price->setObjectName(QStringLiteral("averageCost"));
    cl->addWidget(price);
    // The whole column is the button, label included, not just the edit icon.
    auto *costTap = new TapBox(cost, {.onPressed =
                                          [self] {
                                              if (self) {
                                                  auto adjusting = self->adjustCost();
                                                  Q_UNUSED(adjusting);
                                              }
                                          },
                                      .radius = Radii::all(5)});
    costTap->setObjectName(QStringLiteral("costButton"));
    costButton_ = costTap;
    auto *qtyBox = new QWidget;
    auto *ql = sqiColumn(qtyBox, 2);
    ql->addWidget(textView(QStringLiteral("库存总数"), TST::note()), 0, Qt::AlignHCenter);
    auto *qty = new QtyText({.qty = info_.sumQty,
                             .style = TST::contentBold(),
                             .align = Qt::AlignHCenter,
                             .trailing = textView(QStringLiteral(" ") + info_.unitName.value_or(QString()), TST::caption())});
    qty->setObjectName(QStringLiteral("sumQty"));
    ql->addWidget(qty, 0, Qt::AlignHCenter);
    auto *total = new TotalText({.title = QStringLiteral("库存总额\n"),
                                 .titleStyle = TST::note(),
                                 .total = info_.sumTotal,
                                 .style = TST::contentBold(),
                                 .align = Qt::AlignRight,
                                 .hidden = hidden});
    total->setObjectName(QStringLiteral("sumTotal"));
    // Three equal columns, aligned left, centre and right, so the outer ones sit at the edges of
    // the row.
    const QList<std::pair<QWidget *, Qt::Alignment>> columns{
        {costTap, Qt::AlignLeft}, {qtyBox, Qt::AlignHCenter}, {total, Qt::AlignRight}};
    for (const auto &[w, align] : columns)
        row->addWidget(w, 1, align | Qt::AlignTop);
    l->addWidget(totals);
}

void StockQueryInfoPage::openGoods() {
    // Until the record has come there is no id to open, so a press does nothing.
    if (!info_.goodsId)
        return;
    auto opening = GoodsInfoPage::open({.id = *info_.goodsId});
    Q_UNUSED(opening);
}

// ---- first item: distribution, summary, limits, ledger head

QWidget *StockQueryInfoPage::buildListFirstWidget() { return buildFirst(); }

// Builds a new first item each time instead of updating the old one; redraw hands it to the list
// as the header.
QWidget *StockQueryInfoPage::buildFirst() {
    // Reset first, because a block may be missing this time and its pointer would still name a
    // widget of the replaced item.
    tiles_.clear();
    distribution_ = summaryBlock_ = warnBlock_ = tileArea_ = nullptr;
    firstBox_ = new QWidget;
    firstBox_->setObjectName(QStringLiteral("stockFirst"));
    auto *l = sqiColumn(firstBox_, 10, QMargins(10, 10, 10, 0));
    if (!info_.whseList.isEmpty())
        l->addWidget(buildDistribution());
    if (!summary_.isEmpty())
        l->addWidget(buildSummary());
    if (QWidget *warn = buildWarn())
        l->addWidget(warn);
    // Added in every case, so the search can be reached even when the blocks above are absent.
    l->addWidget(buildLedgerHead());
    return firstBox_;
}

// Lays out one tile per warehouse in a strip that scrolls sideways. A press on a tile goes to
// pressTile, one elsewhere in the block to pressOutsideTiles.
QWidget *StockQueryInfoPage::buildDistribution() {
    QPointer<StockQueryInfoPage> self(this);
    auto *block = new OutsideTiles([self] {
        if (self)
            self->pressOutsideTiles();
    });
    block->setObjectName(QStringLiteral("distribution"));
    distribution_ = block;
    auto *l = sqiColumn(block);
    l->addWidget(textView(QStringLiteral("库存分布"), TST::bodyBold()));
    const int count = int(info_.whseList.size());
    // Up to 6 warehouses stand in one row, 7 or more in two.
    const int rows = count > 6 ? 2 : 1;
    const int areaHeight = rows == 1 ? 100 : 200;
    // The 20 is the grid's top and bottom margin, the 10 its spacing. One row gives 100 - 20 = 80,
    // two rows (200 - 20 - 10) / 2 = 85; the widths come to 98 and 104.
    const int tileHeight = (areaHeight - 20 - (rows - 1) * 10) / rows;
    const int tileWidth = int(std::lround(tileHeight / kSqiTileRatio));
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("tileArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid keeps its own width and scrolls; resized to the viewport it could not hold the
    // fixed tiles.
    area->setWidgetResizable(false);
    area->setFixedHeight(areaHeight);
    // The tiles scroll over the page's own ground.
    fillBackground(area->viewport(), ThemeColor::scaffoldBackground());
    tileArea_ = area;
    auto *grid = new QWidget;
    fillBackground(grid, ThemeColor::scaffoldBackground());
    auto *gl = new QGridLayout(grid);
    gl->setContentsMargins(0, 10, 4, 10);
    gl->setSpacing(10);
    const bool hidden = !viewCostPrice();
    const QColor ink = StockColor::cardInk();
    for (int i = 0; i < count; ++i) {
        const StockInfoDataWhseList &w = info_.whseList[i];
        auto *body = new QWidget;
        auto *bl = sqiColumn(body, 2);
        bl->addWidget(sqiNamed(new SuperRichText({}, w.whseName.value_or(QString()),
                                              {.style = TextStyle{.fontSize = 11, .color = ink}, .maxLines = 1,
                                               .overflow = TextOverflow::ellipsis}),
                            "tileName"));
        bl->addWidget(new QtyText({.qty = w.qty.value_or(0),
                                   .style = TextStyle{.fontSize = 13, .fontWeight = 700, .color = ink}}));
        bl->addWidget(new TotalText({.title = QStringLiteral("￥"),
                                     .titleStyle = TextStyle{.fontSize = 12, .color = ink},
                                     .total = w.total.value_or(0),
                                     .style = TextStyle{.fontSize = 12, .color = ink},
                                     .hidden = hidden}));
        bl->addStretch(1);
        // An unchosen tile has a transparent border of the same width, so its content does not
        // shift when it is chosen.
        const bool chosen = highlight_ && *highlight_ == i;
        auto *tile = new DecoratedBox(body, {.decoration = {.color = StockColor::tile(i),
                                                            .border = BorderSide{chosen ? StockColor::chosenCard()
                                                                                        : QColor(Qt::transparent),
                                                                                 2},
                                                            .radius = Radii::all(9)},
                                             .padding = Insets{6, 10, 2, 10},
                                             .takesPresses = false});
        // The handler keeps the tile's index, which is valid for the record the tiles were built
        // from; pressTile checks it against the current one.
        auto *tap = new TapBox(tile, {.onPressed =
                                          [self, i] {
                                              if (self)
                                                  self->pressTile(i);
                                          },
                                      .radius = Radii::all(9)});
        tap->setObjectName(QStringLiteral("whseTile%1").arg(i));
        tap->setProperty("chosen", chosen);
        tap->setFixedSize(tileWidth, tileHeight);
        // Down the rows first, then on to the next column.
        gl->addWidget(tap, i % rows, i / rows);
        tiles_.append(tap);
    }
    // A scroll area that does not resize its widget shows it at the size it has, so the size must
    // be settled once all tiles are in.
    grid->adjustSize();
    area->setWidget(grid);
    l->addWidget(area);
    return block;
}

QWidget *StockQueryInfoPage::buildSummary() {
    const bool hidden = !viewCostPrice();
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("skuSummary"));
    summaryBlock_ = block;
    auto *l = sqiColumn(block);
    l->addWidget(sqiNamed(new SuperRichText({}, whseName_, {.style = TST::bodyBold()}), "summaryTitle"));
    l->addSpacing(15);
    const QString unit = info_.unitName.value_or(QString());
    // The same marks that groupSkus and expiryNote write into the detail text; a mark changed
    // there has to be changed here.
    const QList<MarkerText> detailMarks{
        MarkerText{QStringLiteral("┋"), StockStyle::tiny()},
        MarkerText{QStringLiteral("║"), {.fontSize = 11, .color = StockColor::due()}},
        MarkerText{QStringLiteral("▓"), {.fontSize = 11, .color = StockColor::expired()}}};
    for (const auto &[key, g] : summary_) {
        auto *group = new QWidget;
        group->setObjectName(QStringLiteral("skuGroup"));
        auto *gl = sqiColumn(group);
        auto *line = new QWidget;
        line->setFixedHeight(28);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        QString name = QStringLiteral("┋") + g.name + QStringLiteral("┋");
        // A larger unit gets a second line saying what it holds: a 箱 of 12 件 reads "1箱=12件". For a
        // rate of 1 or less there is nothing to explain.
        if (g.unitRate > 1)
            name += QStringLiteral("\n1") + g.name + QStringLiteral("=") + roundToPrice(g.unitRate) + unit;
        auto *nameText = sqiNamed(new SuperRichText({MarkerText{QStringLiteral("┋"), StockStyle::smallBold()}}, name,
                                                 {.style = StockStyle::groupCaption()}),
                               "groupName");
        // The factor is shown only when it says something: at a rate of 12 and quantity 2 the text
        // is "12 x 2", at 1 or 0 just the quantity.
        const QString rate = g.unitRate == 1 || g.unitRate == 0 ? QString() : doubleToStr(g.unitRate);
        auto *qty = sqiNamed(new SuperRichText({MarkerText{QStringLiteral("┋"), TST::bodyBold()}},
                                            rate + QStringLiteral(" x ┋") + roundToQty(g.qty) + QStringLiteral("┋ "),
                                            {.style = TST::note(), .textAlign = Qt::AlignHCenter}),
                          "groupQty");
        QWidget *amount = nullptr;
        if (g.unitRate != 0) {
            amount = new TotalText({.title = QStringLiteral("￥ "), .titleStyle = TST::caption(), .total = g.amount,
                                    .style = TST::body(), .align = Qt::AlignRight, .hidden = hidden});
            amount->setObjectName(QStringLiteral("groupAmount"));
        } else {
            // An empty widget holds the third column open, so name and quantity line up with those
            // of the other groups.
            amount = new QWidget;
        }
        // The widths of the texts are ignored, which gives each row the same three equal columns.
        for (QWidget *w : {static_cast<QWidget *>(nameText), static_cast<QWidget *>(qty), amount}) {
            w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(w, 1, Qt::AlignVCenter);
        }
        gl->addWidget(line);
        if (!g.detail.isEmpty()) {
            gl->addSpacing(5);
            gl->addWidget(sqiNamed(new SuperRichText(detailMarks, g.detail,
                                                  {.style = TST::caption().merged({.height = 1.2})}),
                                "groupDetail"));
            gl->addSpacing(5);
        }
        l->addWidget(group);
    }
    return block;
}

QWidget *StockQueryInfoPage::buildWarn() {
    const QStringList lines = warnLines(info_, whseId_);
    // With neither limit set there is no block at all; buildFirst checks for null, and warnBlock_
    // stays null.
    if (lines.isEmpty())
        return nullptr;
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("stockWarn"));
    warnBlock_ = block;
    auto *l = sqiColumn(block, 4, QMargins(5, 5, 5, 5));
    l->addWidget(textView(QStringLiteral("库存预警"), TST::bodyBold()));
    for (const QString &line : lines) {
        // The lines are told apart by how they begin, so this text must stay equal to the one
        // warnLines writes.
        const bool upper = line.startsWith(QStringLiteral("库存上限"));
        l->addWidget(sqiNamed(new SuperRichText({MarkerText{QStringLiteral("┋"),
                                                         {.fontSize = 11, .fontWeight = 700,
                                                          .color = StockColor::shortage()}}},
                                             line, {.style = TST::caption()}),
                           upper ? "upperLine" : "lowerLine"));
    }
    return block;
}

QWidget *StockQueryInfoPage::buildLedgerHead() {
    QPointer<StockQueryInfoPage> self(this);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("ledgerHead"));
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 5);
    l->addWidget(textView(QStringLiteral("明细账本"), TST::bodyBold()), 1);
    // The button shows the search in force, which is why askSearch redraws after changing it.
    searchButton_ = new ExIconButton({.icon = kSqiSearchIcon,
                                      .text = textView(search_ + QStringLiteral(" "), TST::smallPrimary()),
                                      .onPressed = [self] {
                                          if (self) {
                                              auto asking = self->askSearch();
                                              Q_UNUSED(asking);
                                          }
                                      },
                                      .infoStyle = ButtonInfoStyle::RIT,
                                      .iconSize = 20,
                                      .color = RGB::primary});
    searchButton_->setObjectName(QStringLiteral("ledgerSearch"));
    l->addWidget(searchButton_);
    return row;
}

// ---- ledger rows

QWidget *StockQueryInfoPage::buildItem(int index) {
    // The bar is its own button: it opens the bill.
    auto *box = new QWidget;
    auto *l = sqiColumn(box, 0, QMargins(10, 0, 10, 0));
    l->addWidget(buildListItem(index, dataList[index]));
    // Filled with the card colour so that the side margins do not show the page's ground between
    // the ledger rows.
    fillBackground(box, ThemeColor::card());
    return box;
}

QWidget *StockQueryInfoPage::buildListItem(int, const StockHistoryData &row) {
    // Missing values become 0 or empty text, while the bill code, quantity and total go through as
    // they are.
    auto *bar = new BillBar({.typeId = row.billTypeId.value_or(0),
                             .billId = row.billId.value_or(0),
                             .typeName = row.billTypeName.value_or(QString()),
                             .billCode = row.billCode,
                             .billDate = row.billDate.value_or(QString()),
                             .qty = row.qty,
                             .total = row.total,
                             .summary = row.summary.value_or(QString()),
                             .comment = row.comment.value_or(QString())});
    bar->setObjectName(QStringLiteral("ledgerRow"));
    bar->setProperty("billTypeId", row.billTypeId.value_or(0));
    return bar;
}

// ---- taps

void StockQueryInfoPage::pressTile(int index) {
    // A queued or late press may carry an index from a longer, earlier warehouse list.
    if (index < 0 || index >= info_.whseList.size())
        return;
    // A press on the marked tile takes the choice back and returns to all warehouses; a press on
    // another tile moves the choice there.
    if (highlight_ && *highlight_ == index) {
        chooseAll();
        if (!buildSkuList(0))
            return;
    } else {
        highlight_ = index;
        whseName_ = info_.whseList[index].whseName.value_or(QString());
        whseId_ = info_.whseList[index].whseId.value_or(0);
        if (!buildSkuList(whseId_))
            return;
    }
    // Comes after whseId_ is set, so the new request carries the new warehouse and a page still on
    // its way for the old one is dropped.
    reloadLedger();
    redraw();
}

void StockQueryInfoPage::pressOutsideTiles() {
    // With no tile marked there is no choice to undo, and a stray press causes no reload.
    if (!highlight_)
        return;
    chooseAll();
    if (!buildSkuList(0))
        return;
    reloadLedger();
    redraw();
}

// Changes only the choice itself. Cost, rows and summary still belong to the old warehouse until
// the caller runs buildSkuList(0).
void StockQueryInfoPage::chooseAll() {
    highlight_.reset();
    whseId_ = 0;
    whseName_ = QStringLiteral("全部仓库");
}

QCoro::Task<> StockQueryInfoPage::askSearch() {
    QPointer<StockQueryInfoPage> self(this);
    auto *title = textView(QStringLiteral("请输入单据编号，备注，往来单位名称等查找"), TST::content());
    // The dialog opens with the search in force, so it can be amended instead of typed again.
    InputDialogArgs args{.iniValue = search_};
    auto asking = showInputDialog(title, std::move(args));
    const std::optional<QString> typed = co_await asking;
    if (!self)
        co_return;
    // Cancelled, the search goes too.
    search_ = typed.value_or(QString()).trimmed();
    // The search is already changed here, so the head shows the new text while the ledger is still
    // loading.
    redraw();
    reloadLedger();
}

// Adjusts the cost for the warehouse in view, or for all when whseId_ is 0, starting from the
// average shown.
QCoro::Task<> StockQueryInfoPage::adjustCost() {
    QPointer<StockQueryInfoPage> self(this);
    auto asking = stock_info::askAdjustCost(goodsId_, whseId_, whseName_, averageCost_);
    const bool adjusted = co_await asking;
    // Without an adjustment the record is unchanged and is not fetched again.
    if (!self || !adjusted)
        co_return;
    // The record is fetched anew rather than patched, because the average, the totals, the tile
    // values and the summary amounts all come from it.
    auto reloading = self->loadStockInfo();
    co_await reloading;
}
