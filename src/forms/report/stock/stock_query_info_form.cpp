/*
 * Shows the stock of one goods: head figures, a card per warehouse, stock limits, a detail grid
 * and a ledger of bills. loadStock() is the hub: it fetches the record into info_, settles the
 * warehouse and price, refills the detail grid from that record, reloads the ledger from the
 * service and redraws the upper part. Card presses and cost adjustments change the choice or the
 * price and come back to it. The row, limit and price calculations are free functions in
 * stock_info that work from their arguments alone.
 */
#include "forms/report/stock/stock_query_info_form.h"
#include "clock/clock.h"

#include "forms/base/master_list_parts.h"
#include "forms/report/stock/stock_columns.h"
#include "json/number_text.h"
#include "model/stock_model.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/stock_theme.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/ex_icon.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/layout/wrap_layout.h"
#include "widgets/list/tap_box.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/text/money_text.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace sc = stock_columns;

// ---- what the form shows

namespace stock_info {

// Counts signed days from today: a date three days ahead gives 3, one two days past gives -2. Only
// the first ten characters are read, so a time behind the date does no harm. An empty or
// unreadable date gives no value instead of 0, which expiryNote() would show as due today.
std::optional<int> expiryDays(const QString &expDate, const QDate &today) {
    const QDate date = QDate::fromString(expDate.left(10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return int(today.daysTo(date));
}

// 3 becomes "余3天", -2 becomes "过期2天" with the sign dropped, 0 becomes "已到期", and no value gives an
// empty text.
QString expiryNote(std::optional<int> days) {
    if (!days)
        return QString();
    if (*days > 0)
        return QStringLiteral("余%1天").arg(*days);
    if (*days < 0)
        return QStringLiteral("过期%1天").arg(-*days);
    return QStringLiteral("已到期");
}

// Flattens warehouse, SKU and batch or serial number into grid rows. A SKU with batches gives a
// row per batch; without batches, a row per serial number; with neither, one row of its own.
// Batches go first, so a SKU that has both lists shows its batches only. `shown` receives the
// optional columns the rows touched, each with whether it should be visible.
QList<FormRecord> stockRows(const StockInfoData &info, int whseId, const QDate &today, QHash<QString, bool> *shown) {
    QList<FormRecord> rows;
    QHash<QString, bool> cols;
    for (const StockInfoDataWhseList &whse : info.whseList) {
        // A whseId of 0 takes every warehouse. An entry without an id counts as 0, so it drops out
        // as soon as one warehouse is chosen.
        if (whseId != 0 && whse.whseId.value_or(0) != whseId)
            continue;
        for (const StockInfoDataWhseListDetail &sku : whse.detail) {
            FormRecord base = FormRecord::object();
            base["whse_name"] = whse.whseName.value_or(QString()).toStdString();
            base["spec_name"] = sku.specName.value_or(QString()).toStdString();
            // These are the SKU's own figures; the batch and serial rows below start from a copy
            // and overwrite what differs.
            base["price"] = sku.price;
            base["qty"] = sku.qty;
            base["total"] = sku.total;
            if (sku.colorId.raw().value_or(0) != 0) { // a member the service left out reads as none
                cols.insert(QStringLiteral("color_name"), true);
                base["color_name"] = sku.colorName.toStdString();
            }
            if (sku.sizeId.raw().value_or(0) != 0) {
                cols.insert(QStringLiteral("size_name"), true);
                base["size_name"] = sku.sizeName.value_or(QString()).toStdString();
            }
            if (sku.batchList.isEmpty()) {
                if (sku.snList.isEmpty()) {
                    rows.append(base);
                    continue;
                }
                cols.insert(QStringLiteral("sn"), true);
                for (const StockInfoDataWhseListDetailSnList &sn : sku.snList) {
                    FormRecord row = base;
                    // Each serial row counts one unit, so a SKU with three numbers adds 3 to the
                    // column's sum and not three times its quantity.
                    row["qty"] = 1.0;
                    // One number is one unit: its amount is its price.
                    row["total"] = sku.price;
                    row["sn"] = sn.snCode.value_or(QString()).toStdString();
                    rows.append(row);
                }
                continue;
            }
            // Both flags belong to the goods, so the batch and expiry columns follow its settings
            // and not whether a certain batch has the value filled in.
            const bool batches = info.batchState.value_or(false);
            const bool expiry = info.expState.value_or(false);
            cols.insert(QStringLiteral("batch_code"), batches);
            for (const char *f : {"prod_date", "exp_date", "exp_days"})
                cols.insert(QString::fromLatin1(f), expiry);
            for (const StockInfoDataWhseListDetailBatchList &b : sku.batchList) {
                FormRecord row = base;
                // The batch's figures must replace the SKU's: if they stayed, two batches of a SKU
                // with 50 units would add 100 to the sum.
                row["qty"] = b.qty.value_or(0);
                row["price"] = b.price.value_or(0);
                row["total"] = b.total.value_or(0);
                row["batch_code"] = b.code.value_or(QString()).toStdString();
                row["prod_date"] = b.prodDate.value_or(QString()).toStdString();
                const QString exp = b.expDate.value_or(QString());
                // The expiry date is cut down to a plain ISO date, or to an empty text when it
                // cannot be read; the production date is passed on as it came.
                const QDate date = QDate::fromString(exp.left(10), Qt::ISODate);
                row["exp_date"] = date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string();
                // Without an expiry date there is no count, not "已到期".
                if (const std::optional<int> days = expiryDays(exp, today))
                    row["exp_days"] = *days;
                else
                    row["exp_days"] = nullptr;
                rows.append(row);
            }
        }
    }
    // A caller that only wants the rows may pass null.
    if (shown)
        *shown = cols;
    return rows;
}

namespace {
// Returns the first entry with that id, or null. The pointer leads into `info` and is good only
// while its warehouse list stays unchanged.
const StockInfoDataWhseList *entryOf(const StockInfoData &info, int whseId) {
    for (const StockInfoDataWhseList &w : info.whseList)
        if (w.whseId.value_or(0) == whseId)
            return &w;
    return nullptr;
}

// The gap as the number's shortest text, ".0" kept for whole numbers.
QString gapText(double gap) { return kelvo::realQText(std::abs(gap)); }
} // namespace

// Gives no line, one or two, the upper limit first. With an upper limit of 100 and 130 in stock
// the gap is -30 and the line adds an excess of 30; with a lower limit of 20 and 5 in stock the
// gap is -15 and the line adds a shortage of 15. Stock exactly at a limit adds nothing.
QStringList limitLines(const StockInfoData &info, int whseId) {
    // An upper limit of 0 is none, as the warning form reads it.
    const std::optional<int> upper =
        info.upperLimit && *info.upperLimit != 0 ? std::optional<int>(*info.upperLimit) : std::nullopt;
    // Unlike the upper limit, a lower limit of 0 still counts: it gets its line, and a shortage
    // shows once the stock is negative.
    const std::optional<int> lower = info.lowerLimit;
    QStringList lines;
    if (!upper && !lower)
        return lines;
    double qty = info.sumQty;
    // When the chosen warehouse is not in the record its stock is unknown, so the limits are
    // listed with a gap of 0 and no excess or shortage is claimed.
    bool found = true;
    if (whseId != 0) {
        const StockInfoDataWhseList *w = entryOf(info, whseId);
        found = w != nullptr;
        qty = w ? w->qty.value_or(0) : 0;
    }
    const QString unit = info.unitName.value_or(QString());
    if (upper) {
        const double gap = found ? *upper - qty : 0;
        // buildLimits() recognises this line by its opening words and colours by the "┋" signs, so
        // a change of either here has to be made there too.
        QString line = QStringLiteral("库存上限：") + QString::number(*upper);
        if (gap < 0)
            line += QStringLiteral("　┋积压：") + gapText(gap) + unit + QStringLiteral("┋     ");
        lines << line;
    }
    if (lower) {
        const double gap = found ? qty - *lower : 0;
        QString line = QStringLiteral("库存下限：") + QString::number(*lower);
        if (gap < 0)
            line += QStringLiteral("　┋缺货：") + gapText(gap) + unit + QStringLiteral("┋");
        lines << line;
    }
    return lines;
}

// For one warehouse this is the price in its entry, or the previous price when the record has no
// such entry. For all of them it is the average: a total of 600 over 40 units gives 15. Without
// stock it is 0, which avoids the division.
double stockPrice(const StockInfoData &info, int whseId, double previous) {
    if (whseId != 0) {
        const StockInfoDataWhseList *w = entryOf(info, whseId);
        return w ? w->price.value_or(0) : previous;
    }
    return info.sumQty != 0 ? info.sumTotal / info.sumQty : 0;
}

// Keeps 200 for the left panel and 200 for what lies beside it. With 900 available, 400 dragged by
// -250 stops at 200, and 400 dragged by 400 stops at 700. The right side's share is applied last,
// so it wins in a narrow form: 150 available gives -50, which layoutPanels() raises to 0.
double panelWidth(double width, double delta, double available) {
    const double grown = std::max(width + delta, 200.0);
    return std::min(grown, available - 200);
}

} // namespace stock_info

// ---- columns

namespace {

constexpr int kStockPage = 100;
constexpr int kBillPage = 20;

// Draws the status in place of the usual cell text: overdue in bold and its own colour, due today
// in another colour, days left in the normal text colour. A cell without a count stays blank.
void paintExpiry(QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
    if (!ctx.cell || ctx.cell->value().isNull())
        return;
    const int days = ctx.cell->value().toInt();
    QFont f = p.font();
    setFontPx(f, 13);
    f.setBold(days < 0);
    p.setFont(f);
    p.setPen(days < 0 ? StockColor::expired() : days == 0 ? StockColor::due() : ThemeColor::text());
    p.drawText(box, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
               stock_info::expiryNote(days));
}

// The optional columns start hidden; the stock grid's query shows the ones stockRows() reports for
// the loaded record.
FormGridColumns stockColumns() {
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(sc::text("whse_name", "仓库", 80));
    cols->append(sc::text("spec_name", "规格", 80));
    for (auto [field, title] : {std::pair{"color_name", "颜色"}, std::pair{"size_name", "尺码"}}) {
        auto c = sc::text(field, title, 60);
        c->hide = true;
        cols->append(c);
    }
    auto batch = sc::text("batch_code", "批次", 90);
    batch->hide = true;
    cols->append(batch);
    cols->append(sc::costFigure("price", "单价", 80, sc::Places::price));
    auto qty = sc::figure("qty", "数量", 80, sc::Places::qty);
    qty->showTotal = true;
    cols->append(qty);
    auto total = sc::costFigure("total", "金额", 80, sc::Places::total);
    total->showTotal = viewCostPrice();
    cols->append(total);
    auto sn = sc::text("sn", "序列号", 100);
    sn->hide = true;
    cols->append(sn);
    for (auto [field, title] : {std::pair{"prod_date", "生产日"}, std::pair{"exp_date", "到期日"}}) {
        auto c = sc::text(field, title, 90);
        c->hide = true;
        cols->append(c);
    }
    auto status = sc::text("exp_days", "状态", 90);
    status->hide = true;
    // The painter covers the screen only. The formatter gives the same words wherever the cell is
    // read as text, as in export.
    status->formatter = [](const MosraCell &c) -> QVariant {
        return c.value().isNull() ? QString() : stock_info::expiryNote(c.value().toInt());
    };
    status->cellPainter = paintExpiry;
    cols->append(status);
    // Has to come after all the hide flags are set, since it copies them: a column that starts
    // hidden starts out of the print as well.
    for (const MosraColumnPtr &c : *cols)
        c->print = !c->hide;
    return cols;
}

FormGridColumns billColumns() {
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(sc::billType("单据", 80));
    cols->append(sc::text("bill_code", "编号", 110));
    cols->append(sc::text("bill_date", "业务日期", 90));
    cols->append(sc::figure("qty", "数量", 60, sc::Places::qty, true));
    // Purchase and stock bills carry cost amounts; a cost adjustment (17) is one too.
    cols->append(sc::costFigure("total", "金额", 70, sc::Places::total, true, [](const MosraRow &row) {
        // Decided row by row: without the cost right, a bill that fails this test still shows its
        // amount.
        const int type = sc::intOf(row, "bill_type_id");
        return isCostBillType(type) || type == 17;
    }));
    cols->append(sc::text("time", "下单时间", 160));
    cols->append(sc::text("summary", "摘要", 160));
    return cols;
}

// Puts a bold title above `body`. The caller may go on adding widgets to `body` after this
// returns, as the constructor does. The box has no parent until it is put into a layout.
QWidget *titled(const QString &title, QVBoxLayout *body) {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(5);
    l->addWidget(textView(title, TST::bodyBold()));
    body->setContentsMargins(0, 0, 0, 0);
    l->addLayout(body, 1);
    return box;
}

// A block whose press outside its cards runs `onPressed`.
class OutsidePress : public QWidget {
public:
    explicit OutsidePress(std::function<void()> onPressed) : onPressed_(std::move(onPressed)) {}

protected:
    // The call is queued because it leads to redraw(), which takes this very block away; it has to
    // wait until the event is finished. Qt drops a queued call whose context object is destroyed
    // first.
    void mouseReleaseEvent(QMouseEvent *) override {
        if (onPressed_)
            QMetaObject::invokeMethod(this, [f = onPressed_] { f(); }, Qt::QueuedConnection);
    }

private:
    std::function<void()> onPressed_;
};

} // namespace

// ---- the form

StockQueryInfoForm::StockQueryInfoForm(int goodsId, int whseId, QWidget *parent)
    : ReportFrame(QStringLiteral("库存详情"), OwnHead{}, parent), goodsId_(goodsId), whseId_(whseId),
      billCtrl_(new FormGridController(this)) {
    column()->setSpacing(10);
    // The head gets one lasting container, so redraw() can replace everything inside it without
    // touching the rest of the head.
    upper_ = new QWidget;
    upperLayout_ = new QVBoxLayout(upper_);
    upperLayout_->setContentsMargins(0, 0, 0, 0);
    upperLayout_->setSpacing(10);
    head()->addWidget(upper_, 1);

    // The grids' and the handle's callbacks go through this guarded pointer, as they may run when
    // the form is already gone.
    QPointer<StockQueryInfoForm> self(this);
    billGrid_ = new FormGrid({.columns = billColumns(),
                              .mode = MosraGridMode::select,
                              .controller = billCtrl_,
                              .loadData = [self](int page, int pageSize) -> QCoro::Task<QList<FormRecord>> {
                                  // A closed form answers with a finished, empty page. The lambda
                                  // is no coroutine itself; it only hands on a task, so nothing
                                  // depends on its captures after it returns.
                                  if (!self)
                                      return []() -> QCoro::Task<QList<FormRecord>> { co_return {}; }();
                                  return self->loadBills(page, pageSize);
                              },
                              .pageSize = kBillPage,
                              .actions = {ActionColumn::number},
                              .saveConfigKey = QStringLiteral("stock_query_info_form_bill"),
                              .onRowDoubleTap =
                                  [self](const MosraRowPtr &row, int, const MosraColumnPtr &) {
                                      if (self)
                                          self->openBill(row);
                                  },
                              .onRefreshed =
                                  [self] {
                                      if (self)
                                          ReportFrame::fitFigures(self->billGrid_, {QStringLiteral("bill_code")});
                                  }},
                             this);

    auto *panels = new QHBoxLayout;
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(0);
    auto *stockBox = new QVBoxLayout;
    leftPanel_ = titled(QStringLiteral("库存明细"), stockBox);
    panels->addWidget(leftPanel_);
    handle_ = new MouseResizeWidget([self](const DragUpdate &d) {
        if (!self)
            return;
        // leftWidth_ keeps the limited result, so the next step of the drag starts from there and
        // not from a width that was never granted.
        self->leftWidth_ = stock_info::panelWidth(self->leftWidth_, d.delta.x(), self->width() - 20);
        self->layoutPanels();
    });
    panels->addWidget(handle_);
    auto *billBox = new QVBoxLayout;
    billBox->addWidget(billGrid_, 1);
    panels->addWidget(titled(QStringLiteral("库存变更历史"), billBox), 1);
    column()->addLayout(panels, 1);
    // The stock grid holds the loaded record's rows, all of them on the first page.
    build({.columns = stockColumns(),
           .query = [self](int page, int) -> QCoro::Task<QList<FormRecord>> {
               QList<FormRecord> rows;
               if (self && page == 1) {
                   QHash<QString, bool> shown;
                   rows = stock_info::stockRows(self->info_, self->whseId_, Clock::today(), &shown);
                   // The columns are switched before the rows are handed over, so the rows meet a
                   // grid that already has their columns.
                   for (auto it = shown.constBegin(); it != shown.constEnd(); ++it)
                       self->controller()->showOrHideColumn(it.key(), it.value());
               }
               co_return rows;
           },
           .layoutKey = QStringLiteral("stock_query_info_form_stock"),
           .wholeFields = {QStringLiteral("batch_code"), QStringLiteral("sn")},
           .place = stockBox});
    // beside the goods' figures, not in the middle of the whole head
    if (auto *print = findChild<PrintReportButton *>())
        head()->setAlignment(print, Qt::AlignTop);
    layoutPanels();
    // A first draw before any record has arrived, so the head is there while the load below runs.
    redraw();

    // The task starts at once and runs on after the constructor returns, though its handle is
    // dropped.
    auto loading = loadStock();
    Q_UNUSED(loading);
}

// The form begins loading in its constructor, before the tab is opened. A whseId of 0 means all
// warehouses.
QCoro::Task<> StockQueryInfoForm::open(int goodsId, int whseId, std::optional<QString> title) {
    auto opening = FormRoutes::newTab(new StockQueryInfoForm(goodsId, whseId), QStringLiteral("StockQueryInfoForm"),
                                      {.title = std::move(title)});
    co_await opening;
}

// Fetches the record again and not just the grid's rows. loadStock() calls the base class's
// reload() by its full name, as calling this one there would start load after load.
void StockQueryInfoForm::reload() {
    auto loading = loadStock();
    Q_UNUSED(loading);
}

QCoro::Task<> StockQueryInfoForm::loadStock() {
    QPointer<StockQueryInfoForm> self(this);
    // Each load takes a number. If two quick card presses start loads 4 and 5 and the reply to 5
    // comes first, the late reply to 4 finds 5 here and is dropped.
    const int generation = ++loadGeneration_;
    // The record is asked for by goods alone and covers its warehouses together; choosing one is
    // done on this side, in stockRows() and the other calculations.
    auto loading = StockModel::loadStockInfo(goodsId_);
    const std::optional<StockInfoData> found = co_await loading;
    // A newer load's record wins; a failed one keeps what is shown (the toast says why).
    if (!self || generation != loadGeneration_ || !found)
        co_return;
    info_ = *found;
    // A record without a goods id stops here, before the grids and the head are refreshed.
    if (!info_.goodsId)
        co_return;
    // With a single warehouse, "all" and that one are the same stock, so it is chosen outright.
    // adjustCost() then has a warehouse to work on without a card being pressed.
    if (whseId_ == 0 && info_.whseList.size() == 1) {
        whseId_ = info_.whseList.first().whseId.value_or(0);
        whseName_ = info_.whseList.first().whseName.value_or(QString());
    } else if (whseId_ != 0 && !info_.whseList.isEmpty()) {
        // The card is looked up again by warehouse id, since its place may differ in the new
        // record. -1 matches no card but still counts as a choice, so a press outside the cards
        // can clear a warehouse that is missing from the list.
        highlight_ = -1;
        for (int i = 0; i < info_.whseList.size(); ++i)
            if (info_.whseList[i].whseId.value_or(0) == whseId_) {
                highlight_ = i;
                whseName_ = info_.whseList[i].whseName.value_or(QString());
            }
    }
    // Has to follow the choice of warehouse above, which decides between an entry's price and the
    // average.
    stockPrice_ = stock_info::stockPrice(info_, whseId_, stockPrice_);
    // Refills the stock grid from the info_ just stored.
    ReportFrame::reload();
    // Asked while a page runs, the reload follows it: the ledger ends on the chosen warehouse.
    auto billReload = billCtrl_->buildGridData(true);
    Q_UNUSED(billReload);
    // Comes last, as the head, the cards and the limits read the record, the warehouse, the
    // highlight and the price settled above.
    redraw();
}

// The warehouse is read when the page is asked for, so a reload after a new choice fetches that
// warehouse's bills; 0 asks for all.
QCoro::Task<QList<FormRecord>> StockQueryInfoForm::loadBills(int page, int pageSize) {
    QPointer<StockQueryInfoForm> self(this);
    auto loading = StockModel::loadStockHistoryPage(goodsId_, page, pageSize, whseId_);
    const ReportPage<StockHistoryData> reply = co_await loading;
    const QList<StockHistoryData> &rows = reply.rows;
    // the ledger's last row counts all its lines, not those loaded
    if (self && page == 1) {
        // A first page without a count clears the old totals, which would otherwise stay under the
        // new rows.
        if (reply.count)
            self->billGrid_->grid()->setWholeResult(reply.sums, *reply.count);
        else
            self->billGrid_->grid()->clearWholeResult();
    }
    QList<FormRecord> records;
    records.reserve(rows.size());
    // Read once for the page; the loop below needs it for every record.
    const bool masked = !viewCostPrice();
    for (const StockHistoryData &r : rows) {
        FormRecord record = r.toJson();
        // A cost amount the service leaves out still shows (and exports) its mask.
        if (masked && record["total"].is_null())
            record["total"] = 0.0;
        records.append(std::move(record));
    }
    co_return records;
}

// Throws away the whole upper part and builds it anew from the current members, so no widget there
// has to be kept up to date.
void StockQueryInfoForm::redraw() {
    // The list and the three pointers below lead to widgets about to be deleted, so they are
    // emptied before the new ones are made.
    cards_.clear();
    while (QLayoutItem *item = upperLayout_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once, so the old widget does not show beside the new one, but deleted
            // later, because a press inside it may be what led here.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the item over to the caller, and deleting it does not delete its widget.
        delete item;
    }
    costButton_ = nullptr;
    distribution_ = nullptr;
    limitBlock_ = nullptr;
    upperLayout_->addWidget(buildHeader());
    if (!info_.whseList.isEmpty())
        upperLayout_->addWidget(distribution_ = buildDistribution());
    // buildLimits() returns null when the goods has no limits, and then no block is added.
    if (QWidget *limits = buildLimits())
        upperLayout_->addWidget(limitBlock_ = limits);
}

// The price follows the chosen warehouse, while quantity and total are the record's sums and stay
// the same whichever card is pressed.
QWidget *StockQueryInfoForm::buildHeader() {
    const bool hidden = !viewCostPrice();
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("stockHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto *left = new QHBoxLayout;
    left->setSpacing(10);
    // Without a goods id no record has arrived yet, and the picture is left out.
    if (info_.goodsId)
        left->addWidget(new GoodsImageWidget({.url = info_.goodsPhoto.value_or(QString()), .size = 55}), 0,
                        Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    if (!info_.goodsCode.value_or(QString()).isEmpty())
        texts->addWidget(new SuperRichText({}, *info_.goodsCode, {.style = TST::hint(), .maxLines = 1,
                                                                   .overflow = TextOverflow::ellipsis}));
    texts->addWidget(new SuperRichText({}, info_.goodsName.value_or(QString()),
                                       {.style = TST::contentBold(), .maxLines = 2,
                                        .overflow = TextOverflow::ellipsis}));
    if (info_.expState.value_or(false)) {
        // The days stand between two "┋" signs, the marker given to the text, so they take the
        // marker's colour. Unknown days leave the gap empty.
        const QString days = info_.expDays ? QString::number(*info_.expDays) : QString();
        texts->addWidget(new SuperRichText({MarkerText{QStringLiteral("┋"), {.color = StockColor::expired()}}},
                                           QStringLiteral("保质期：┋") + days + QStringLiteral("┋ 天"),
                                           {.style = TST::body()}));
    }
    texts->addStretch(1);
    left->addLayout(texts, 1);
    row->addLayout(left, 2);

    auto *right = new QHBoxLayout;
    right->setSpacing(10);
    auto *price = new PriceText({.title = QStringLiteral("成本均价\n"),
                                 .titleStyle = TST::hint(),
                                 .price = stockPrice_,
                                 .style = TST::title(),
                                 .hidden = hidden,
                                 .icon = new ExIcon(58945, {.size = 14})});
    QPointer<StockQueryInfoForm> self(this);
    // The button reacts without the cost right too; askAdjustCost() makes that check and tells the
    // user.
    auto *cost = new TapBox(price, {.onPressed =
                                        [self] {
                                            if (!self)
                                                return;
                                            auto adjusting = self->adjustCost();
                                            Q_UNUSED(adjusting);
                                        },
                                    .padding = Insets{6, 3, 6, 3},
                                    .fill = false});
    cost->setObjectName(QStringLiteral("costButton"));
    costButton_ = cost;
    right->addWidget(cost, 1, Qt::AlignLeft | Qt::AlignVCenter);
    auto *qty = new QtyText({.title = QStringLiteral("库存总数\n"),
                             .titleStyle = TST::hint(),
                             .qty = info_.sumQty,
                             .style = TST::title(),
                             .align = Qt::AlignHCenter,
                             .trailing = textView(QStringLiteral(" ") + info_.unitName.value_or(QString()), TST::body())});
    qty->setObjectName(QStringLiteral("sumQty"));
    right->addWidget(qty, 1, Qt::AlignCenter);
    auto *total = new TotalText({.title = QStringLiteral("库存总额\n"),
                                 .titleStyle = TST::hint(),
                                 .total = info_.sumTotal,
                                 .style = TST::title(),
                                 .align = Qt::AlignRight,
                                 .hidden = hidden});
    total->setObjectName(QStringLiteral("sumTotal"));
    right->addWidget(total, 1, Qt::AlignRight | Qt::AlignVCenter);
    row->addLayout(right, 1);
    return header;
}

// Builds a card for each warehouse in the record. A press on a card goes to pressCard(), a press
// on the block around them to pressOutsideCards().
QWidget *StockQueryInfoForm::buildDistribution() {
    const bool hidden = !viewCostPrice();
    QPointer<StockQueryInfoForm> self(this);
    auto *block = new OutsidePress([self] {
        if (self)
            self->pressOutsideCards();
    });
    block->setObjectName(QStringLiteral("distribution"));
    auto *l = new QVBoxLayout(block);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(textView(QStringLiteral("库存分布"), TST::bodyBold()));
    auto *wrapBox = new QWidget;
    auto *wrap = new WrapLayout(15, 10, wrapBox);
    wrap->setContentsMargins(0, 0, 0, 0);
    const QString unit = info_.unitName.value_or(QString());
    // The cards are light in both looks: their texts stay dark.
    const QColor ink = StockColor::cardInk();
    // The index ties a card to its entry: it picks the colour, the object name and what
    // pressCard() receives. Cards are rebuilt with each redraw, so they follow the record they
    // were drawn from.
    for (int i = 0; i < info_.whseList.size(); ++i) {
        const StockInfoDataWhseList &w = info_.whseList[i];
        auto *body = new QWidget;
        auto *bl = new QVBoxLayout(body);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(4);
        bl->addWidget(new SuperRichText({}, w.whseName.value_or(QString()),
                                        {.style = TextStyle{.fontSize = 13, .fontWeight = 700, .color = ink},
                                         .maxLines = 1, .overflow = TextOverflow::ellipsis}));
        bl->addWidget(new QtyText({.qty = w.qty.value_or(0),
                                   .style = TextStyle{.fontSize = 13, .color = ink},
                                   .trailing = textView(unit, TextStyle{.fontSize = 12, .color = ink})}));
        bl->addWidget(new TotalText({.title = QStringLiteral("￥"),
                                     .titleStyle = TextStyle{.fontSize = 12, .color = ink},
                                     .total = w.total.value_or(0),
                                     .style = TextStyle{.fontSize = 13, .color = ink},
                                     .hidden = hidden}));
        // A highlight of -1 equals no index, so then no card gets the border.
        const bool chosen = highlight_ && *highlight_ == i;
        auto *card = new DecoratedBox(body, {.decoration = {.color = StockColor::card(i),
                                                            .border = chosen ? BorderSide{StockColor::chosenCard(), 2}
                                                                             : BorderSide{QColor(Qt::transparent), 1},
                                                            .radius = Radii::all(6)},
                                             .padding = Insets{10, 8, 10, 8},
                                             .takesPresses = false});
        auto *tap = new TapBox(card, {.onPressed =
                                          [self, i] {
                                              if (self)
                                                  self->pressCard(i);
                                          },
                                      .radius = Radii::all(6)});
        tap->setObjectName(QStringLiteral("whseCard%1").arg(i));
        // The same fixed width for each card, so a long warehouse name is cut with an ellipsis and
        // does not stretch its card.
        tap->setFixedWidth(160);
        wrap->addWidget(tap);
        cards_.append(tap);
    }
    l->addWidget(wrapBox);
    return block;
}

QWidget *StockQueryInfoForm::buildLimits() {
    // The lines follow the chosen warehouse, so the excess or shortage is that warehouse's own, or
    // the whole stock's when none is chosen.
    const QStringList lines = stock_info::limitLines(info_, whseId_);
    if (lines.isEmpty())
        return nullptr;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("limits"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(5);
    l->addWidget(textView(QStringLiteral("库存预警"), TST::bodyBold()));
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    for (const QString &line : lines) {
        // The line's opening words tell which limit it is, and with that its colour and object
        // name.
        const bool upper = line.startsWith(QStringLiteral("库存上限"));
        const QColor mark = upper ? StockColor::expired() : StockColor::shortage();
        auto *t = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontWeight = 700, .color = mark}}}, line,
                                    {.style = TST::body()});
        t->setObjectName(upper ? QStringLiteral("upperLimit") : QStringLiteral("lowerLimit"));
        row->addWidget(t);
    }
    row->addStretch(1);
    l->addLayout(row);
    return box;
}

// A second press on the highlighted card takes the choice back. Only the state changes here; the
// border, the price and the grids follow when loadStock() has its reply. With a single warehouse,
// loadStock() chooses it again.
void StockQueryInfoForm::pressCard(int index) {
    // A card may still be pressed when a newer record has fewer warehouses, so the index is
    // checked against the present list.
    if (index < 0 || index >= info_.whseList.size())
        return;
    if (highlight_ && *highlight_ == index) {
        highlight_.reset();
        chooseAll();
    } else {
        highlight_ = index;
        // The id and the name must change together, as the cost dialog names the warehouse it
        // adjusts.
        whseId_ = info_.whseList[index].whseId.value_or(0);
        whseName_ = info_.whseList[index].whseName.value_or(QString());
    }
    auto loading = loadStock();
    Q_UNUSED(loading);
}

void StockQueryInfoForm::pressOutsideCards() {
    // With no choice to take back, a press beside the cards costs no load.
    if (!highlight_)
        return;
    highlight_.reset();
    chooseAll();
    // chooseAll() has set the warehouse to 0, so this gives the average over the record already
    // held. The head can be redrawn at once, and the load below then brings fresh figures.
    stockPrice_ = stock_info::stockPrice(info_, whseId_, stockPrice_);
    redraw();
    auto loading = loadStock();
    Q_UNUSED(loading);
}

// Leaves highlight_ to the callers, which both reset it before calling.
void StockQueryInfoForm::chooseAll() {
    whseId_ = 0;
    whseName_ = QStringLiteral("全部仓库");
}

QCoro::Task<> StockQueryInfoForm::adjustCost() {
    QPointer<StockQueryInfoForm> self(this);
    // The dialog works on the warehouse and price of this moment; a card pressed while it is open
    // does not change what is being adjusted.
    auto asking = stock_info::askAdjustCost(goodsId_, whseId_, whseName_, stockPrice_);
    const bool adjusted = co_await asking;
    // The form may have been closed during the dialog. Without an adjustment nothing has changed,
    // so nothing is loaded.
    if (!self || !adjusted)
        co_return;
    auto reloading = loadStock();
    co_await reloading;
}

// Returns true only after the new price has been sent and the call awaited; each earlier way out
// returns false, and the caller then skips its reload. The cost right is checked before anything
// else, as the dialog would show the price.
QCoro::Task<bool> stock_info::askAdjustCost(int goodsId, int whseId, QString whseName, double cost) {
    if (!viewCostPrice()) {
        Toast::show(QStringLiteral("没有成本查看权限"));
        co_return false;
    }
    // A price is set for one warehouse, so with all of them chosen the user is asked to pick a
    // card first.
    if (whseId == 0) {
        TipsArgs tips{.content = QStringLiteral("存在多个仓库数据，请在库存分布区点选一个仓库后，再进行成本调整！")};
        auto telling = showTipsDialog(std::move(tips));
        co_await telling;
        co_return false;
    }
    // The text offered is kept for the comparison below. With two price decimals, a cost of
    // 12.3456 is offered as 12.35; confirming it untouched must not send 12.35 as a new price.
    const QString offered = roundToPrice(cost);
    auto *title = textView(QStringLiteral("请输入") + whseName +
                               QStringLiteral("的成本单价\n保存后系统自动生成一张成本调整单进行修改。"),
                           TST::content());
    InputDialogArgs args{.autoSelection = true,
                         .enableMinus = false,
                         .iniValue = offered,
                         .keyboardType = KeyboardType::decimal,
                         .maxLength = 7};
    auto asking = showInputDialog(title, std::move(args));
    const std::optional<QString> typed = co_await asking;
    // No text came back from the dialog, so nothing is sent.
    if (!typed)
        co_return false;
    double value = 0;
    // A text that is no number ends the adjustment quietly, as if nothing had been entered.
    try {
        value = strToDouble(*typed);
    } catch (...) {
        co_return false;
    }
    // Confirmed as offered: nothing changed, whatever decimals the price has beyond those shown.
    if (value == strToDouble(offered))
        co_return false;
    auto adjusting = StockModel::adjustCostPrice(goodsId, whseId, value);
    co_await adjusting;
    co_return true;
}

// Opens the bill behind a ledger row in a new tab, together with the list of bills around it.
void StockQueryInfoForm::openBill(const MosraRowPtr &row) {
    if (!row)
        return;
    // Holds the rows the ledger has loaded so far, in grid order; bills on pages not yet fetched
    // are not in it.
    QList<BillListItem> list;
    for (const MosraRowPtr &r : billCtrl_->rows())
        list << BillListItem{sc::intOf(*r, "bill_id"), sc::intOf(*r, "bill_type_id")};
    const int typeId = sc::intOf(*row, "bill_type_id");
    const int billId = sc::intOf(*row, "bill_id");
    QWidget *screen = nullptr;
    // value() gives an empty function when no builder is registered under this name, which the
    // test below catches.
    const BillFormBuilder editor = FormRoutes::billFormBuilders.value(QStringLiteral("GoodsBillForm"));
    // Types 1 to 12 open in the goods bill editor. Others, such as the cost adjustment 17, get the
    // preparing page, and so does any type while no editor is registered.
    if (editor && typeId >= 1 && typeId <= 12)
        screen = editor(BillFormArgs{.typeId = typeId, .billId = billId, .nextBillList = list});
    else
        screen = new PreparingPage(QStringLiteral("GoodsBillForm"), {{"typeId", typeId}, {"billId", billId}});
    NewTabArgs args{.title = sc::textOf(*row, "bill_type_name"), .arguments = nlohmann::ordered_json{{"typeId", typeId}}};
    auto opening = FormRoutes::newTab(screen, QStringLiteral("GoodsBillForm"), std::move(args));
    Q_UNUSED(opening);
}

// Turns leftWidth_ into the panel's fixed width, dropping the fraction: 333.7 becomes 333.
// panelWidth() can return a negative number in a very narrow form, so it is raised to 0 here.
void StockQueryInfoForm::layoutPanels() {
    if (leftPanel_)
        leftPanel_->setFixedWidth(int(std::max(0.0, leftWidth_)));
}
