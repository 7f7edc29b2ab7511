/*
 * Runs the editing tab of a goods bill as a view over the bill model bm. The constructor picks the
 * columns, initData starts the load, and gridArgs ties each grid's callbacks to the form. Partner
 * and discount changes go into bm first; totals, footer and rows are then rewritten from it. Both
 * grids draw on bm.cartGoodsList and tell their lines apart by the expand flag. A save first
 * checks the rows, which also copies batch codes, dates and quantities back into bm. Coroutines
 * that touch the form after an await hold a QPointer and stop if it has gone.
 */
#include "forms/bill/goods_bill_form.h"

#include "forms/bill/common/bill_footer_widgets.h"
#include "forms/bill/common/bill_form_widgets.h"
#include "forms/bill/common/goods_bill_columns.h"
#include "forms/report/report_frame.h"
#include "model/bill/bill_actions.h"
#include "model/bill/bill_groups.h"
#include "model/bill_list_model.h"
#include "model/goods_list_model.h"
#include "util/bill_theme.h"
#include "util/firm.h"
#include "util/sp_util.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/text_editor.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/mouse_keyboard_control.h"
#include "print/print_label_form.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QStringList>
#include <QVBoxLayout>

namespace goods_bill_form {
namespace {

using Json = nlohmann::ordered_json;

const QString kSearchGoodsKey = QStringLiteral("SearchGoods");

// A column the row lacks gives an invalid QVariant, which the typed readers below turn into 0,
// false or an empty string. Callers that must tell "no value" from 0, as with batch_id, test
// isNull() on this result instead.
const QVariant cellValue(const MosraRow &row, const char *key) {
    const MosraCell *c = row.cell(QString::fromLatin1(key));
    return c ? c->value() : QVariant();
}
int rowInt(const MosraRow &row, const char *key) { return cellValue(row, key).toInt(); }
double rowNum(const MosraRow &row, const char *key) { return cellValue(row, key).toDouble(); }
bool rowBool(const MosraRow &row, const char *key) { return cellValue(row, key).toBool(); }
QString rowText(const MosraRow &row, const char *key) {
    const QVariant v = cellValue(row, key);
    return v.isNull() ? QString() : v.toString();
}

// A grid row's identity: the line, the SKU in it and, on a batch row, the batch.
quint64 rowKey(int autoId, int skuAutoId) { return (quint64(quint32(autoId)) << 32) | quint32(skuAutoId); }

// Clearing focus sends the focused widget its focus-out event, so an editor that commits on losing
// focus does so before the caller goes on.
void dropFocus() {
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
}

} // namespace
} // namespace goods_bill_form


GoodsBillForm::GoodsBillForm(BillFormArgs args, QWidget *parent) : BillFormState(std::move(args), parent) {
    setObjectName(QStringLiteral("GoodsBillForm"));
    // Read through formArgs() because args has already been moved into the base.
    const int typeId = formArgs().typeId;
    goodsCols_ = getGoodsBillColumns(typeId);
    // Product lines of an assembly take batch numbers and dates.
    if (typeId == 11)
        expandCols_ = getGoodsBillExpandColumns(11);
    // The columns must be set by now, since gridArgs copies them into the grids. Virtual calls
    // made from here reach this class's overrides, which they would not from the base constructor.
    start();
    // New sums may be wider than their columns.
    connect(&footerProvider, &BillNotifier::changed, this, [this] { fitFigures(); });
}

// No figure is cut: a column widens to its widest text, the total row's too.
// An edit measures only the lines it changed; a reload every line.
void GoodsBillForm::fitFigures(bool every) {
    // The second grid exists on assemblies alone, hence the null test below. Each grid has its own
    // fit record, because their rows and widths are unrelated.
    for (auto [g, fit] : {std::pair{grid1_, &fit1_}, std::pair{grid2_, &fit2_}}) {
        // An emptied record no longer knows what was measured, so the next fit starts from
        // nothing.
        if (every)
            *fit = {};
        if (g)
            ReportFrame::fitFigures(g, {}, fit);
    }
}

// The search goods are written under the key that prepare() reads, so the next form starts with
// them. After prepare() has dropped goods a user may not see, the shortened list is what gets
// stored.
GoodsBillForm::~GoodsBillForm() {
    closeOverlay();
    bm.clearCache();
    QList<nlohmann::ordered_json> maps;
    for (const BillGoodsData &g : searchGoodsList_)
        maps.append(g.toJson());
    SpUtil::putObjectList(goods_bill_form::kSearchGoodsKey, maps);
}

// The task is dropped on purpose: a QCoro task starts at once and runs on after its handle is
// destroyed. prepare() therefore has to guard itself against the form closing meanwhile.
void GoodsBillForm::initData() {
    if (!formArgs().nextBillList.isEmpty())
        nextBillList = formArgs().nextBillList;
    auto t = prepare();
    Q_UNUSED(t);
}

// Fills the search list from local storage, narrows it to what the user may see, then loads the
// bill. The permission query is awaited before the load, so the bill appears after the list is
// settled.
QCoro::Task<> GoodsBillForm::prepare() {
    QPointer<GoodsBillForm> self(this);
    if (const auto stored = SpUtil::getObjectList(goods_bill_form::kSearchGoodsKey)) {
        for (const nlohmann::ordered_json &m : *stored) {
            try {
                BillGoodsData goods = BillGoodsData::fromJson(m);
                // Goods without an id are skipped, which is what allows the later *g.id
                // dereferences.
                if (goods.id.isSet())
                    searchGoodsList_.append(std::move(goods));
            } catch (const std::exception &) {
                // an unreadable entry is left out
            }
        }
    }
    // An unset admin flag counts as not admin, so the list is then filtered.
    const bool admin = Firm::data.admin.isSet() && *Firm::data.admin;
    if (!admin && !searchGoodsList_.isEmpty()) {
        QList<int> ids;
        for (const BillGoodsData &g : searchGoodsList_)
            ids.append(*g.id);
        // One query covers the whole list. With no goods stored it is not made.
        const QList<int> allowed = co_await GoodsListModel::getPowerGoodsIdList(ids);
        if (!self)
            co_return;
        // Goods the reply does not name are dropped; an empty reply empties the list.
        searchGoodsList_.removeIf([&](const BillGoodsData &g) { return !allowed.contains(*g.id); });
    }
    const BillFormArgs &a = formArgs();
    co_await loadBillData(a.billId, a.typeId, a.tpId);
}

// Adds the stock column to the base class's load. False means the load failed or the form was
// closed during it, and in both cases the grid is left alone.
QCoro::Task<bool> GoodsBillForm::loadBillData(std::optional<int> billId, int typeId, std::optional<int> tpId) {
    QPointer<GoodsBillForm> self(this);
    const bool ok = co_await BillFormState::loadBillData(billId, typeId, tpId);
    if (!self || !ok)
        co_return false;
    // A grid not laid out yet cannot take the change; getGridList applies the same rule through
    // followBill when the rows are built.
    if (gridController->isInited())
        gridController->showOrHideColumn(QStringLiteral("stock_qty"), bm.status == 0);
    co_return true;
}

// ---- Head, body and footer

QList<QWidget *> GoodsBillForm::billHeaders() {
    const int typeId = formArgs().typeId;
    QList<QWidget *> out;
    // Makes a picker callback with ownGroup baked in. The inner lambda copies the flag, since the
    // outer one is gone by the time a partner is chosen.
    auto partnerChanged = [this](bool ownGroup) {
        return [this, ownGroup](TpData partner) {
            // A cleared partner: the head and the footer (address, debt) follow.
            if (!partner.id) {
                // changePartner is not reached without an id, so the two refreshes it would make
                // are done here.
                headProvider.refresh();
                footerProvider.refresh();
                return;
            }
            (void)changePartner(std::move(partner), ownGroup);
        };
    };
    if (BillGroup::isSale(typeId))
        out << new ComboCustomer(typeId, bm, headProvider, partnerChanged(true), [this] { afterRebuy(); });
    if (BillGroup::isPurchase(typeId))
        out << new ComboSupplier(typeId, bm, headProvider, partnerChanged(true));
    // A warehouse change touches values shown on the lines, so both grids are rewritten, not just
    // the head.
    out << new ComboWarehouse(typeId, bm, headProvider, [this] { rewriteAllRows(); });
    if (typeId == 7)
        out << new ComboWarehouseEx(bm, headProvider);
    out << new ComboOwner(bm, headProvider) << new ComboShop(bm, headProvider) << new BillCommentEditor(bm, headProvider);
    return out;
}

// The widgets come in display order, and the type decides which groups appear: discount, debt and
// cash on trade bills, address, courier and delivery on sales.
QList<QWidget *> GoodsBillForm::billFooter() {
    const int typeId = formArgs().typeId;
    QList<QWidget *> out{new BillAttachWidget(bm, footerProvider)};
    if (BillGroup::trade.contains(typeId)) {
        out << new BillDiscountWidget(bm, footerProvider, [this](double rate, double round) { changeBillDiscount(rate, round); });
        out << new BillDebtWidget(bm, footerProvider) << new BillCashWidget(typeId, bm, footerProvider);
    }
    if (BillGroup::isSale(typeId))
        out << new CustomerAddressWidget(bm, footerProvider) << new BillCourierWidget(bm, footerProvider)
            << new BillDeliveryWidget(bm, footerProvider);
    out << new BillOtherInfoWidget(bm, footerProvider);
    return out;
}

// Goods placed from earlier bills: the grid and the footer from the bill again.
void GoodsBillForm::afterRebuy() {
    QPointer<GoodsBillForm> self(this);
    // The pointer is a parameter, not a capture: this lambda object dies at the end of the
    // statement, while a coroutine's parameters are kept in its frame across the await.
    [](QPointer<GoodsBillForm> f) -> QCoro::Task<> {
        if (!f)
            co_return;
        // Totals come first, since the footer is redrawn from them.
        f->bm.refreshTotal();
        f->footerProvider.refresh();
        // Awaited so that row 0 is focused among the rebuilt rows, not the old ones.
        co_await f->gridController->buildGridData();
        if (f)
            f->gridController->setFocus(0);
    }(self);
}

// Every row of both grids from its line (a new warehouse's id and stock).
void GoodsBillForm::rewriteAllRows() {
    QList<const CartGoods *> lines;
    for (const auto &line : bm.cartGoodsList)
        lines.append(line.get());
    // Each grid is given the full list. A line that belongs to the other grid finds no row here
    // and is passed over.
    updateCartGoodsRows(gridController, lines);
    if (bm.typeId == 11)
        updateCartGoodsRows(gridController2, lines);
}

// Builds both the barcode input and the sums caption; refreshCorner later shows one of them. It
// looks the caption up by its object name, so that name must stay the same in both places.
QWidget *GoodsBillForm::makeCorner(bool expand) {
    auto *corner = new QWidget;
    corner->setObjectName(expand ? QStringLiteral("productCorner") : QStringLiteral("goodsCorner"));
    auto *l = new QHBoxLayout(corner);
    l->setContentsMargins(6, 0, 6, 0);
    QWidget *barcode = makeBarcodeInput(expand, corner);
    auto *total = textView(QStringLiteral("合计："), {.fontSize = 13, .color = ThemeColor::text()}, corner);
    total->setObjectName(QStringLiteral("sumCaption"));
    l->addWidget(barcode);
    l->addWidget(total);
    return corner;
}

// The barcode input on an editable bill, else the caption of the sums.
void GoodsBillForm::refreshCorner(bool expand) {
    QWidget *corner = expand ? corner2_ : corner1_;
    FormGrid *grid = expand ? grid2_ : grid1_;
    // Makes the call harmless on bills without a product grid and before the grids are built.
    if (!corner || !grid)
        return;
    if (QWidget *box = corner->findChild<QWidget *>(QStringLiteral("barcodeBox")))
        box->setVisible(bm.editable);
    corner->findChild<QWidget *>(QStringLiteral("sumCaption"))->setVisible(!bm.editable);
    // Hiding one child changes the size wanted, so the corner is resized before its height is
    // used. A 400 high grid with a 30 high corner puts it at y = 370.
    corner->adjustSize();
    corner->move(0, grid->height() - corner->height());
}

// Called when a grid is built and again on each redraw, so whatever depends on the bill's state is
// read afresh. The callbacks capture expand or the controller, which lets both grids share one set
// of handlers.
FormGridArgs GoodsBillForm::gridArgs(bool expand) {
    const bool goods = !expand;
    // The goods grid is editable while the bill is a draft (status 0); the product grid goes by
    // bm.editable. followBill repeats this test, so the two must change together.
    const bool normal = goods ? bm.status == 0 : bm.editable;
    FormGridArgs a;
    a.columns = goods ? goodsCols_ : expandCols_;
    a.mode = normal ? MosraGridMode::normal : MosraGridMode::select;
    a.controller = goods ? gridController : gridController2;
    FormGridController *controller = a.controller;
    // Both arguments are ignored: the whole list is returned each time, with no paging.
    a.loadData = [this, controller, expand](int, int) -> QCoro::Task<QList<FormRecord>> {
        co_return getGridList(controller, expand);
    };
    a.pageSize = 0;
    a.actions = {ActionColumn::del, ActionColumn::number};
    a.showSum = true;
    a.saveConfigKey = goods ? QStringLiteral("goods_bill_form_1") : QStringLiteral("goods_bill_form_2");
    a.isBillGrid = goods;
    // The corner's own caption stands where the sum label would.
    a.sumLabel = QString();
    // The corner is read here, so makeCorner has to run before the first gridArgs call for that
    // grid.
    a.overlay = goods ? corner1_ : corner2_;
    a.onChanged = [this, expand](const MosraGridOnChangedEvent &e) { onCellChanged(e, expand); };
    a.onKeyPressed = [this, expand](const MosraKeyManagerEvent &e) { return onGridKey(e, expand); };
    a.onCellSubmitted = [this, expand](const MosraGridOnCellSubmittedEvent &e) { onCellSubmit(e, expand); };
    // A refresh may have replaced the rows, so the widths are measured from the start.
    a.onRefreshed = [this] { fitFigures(true); };
    a.onDelete = [this, controller](const MosraRowPtr &row) { deleteBillRow(controller, row); };
    a.rowMenuBuilder = [this, controller](const MosraRowPtr &row) { return rightClickMenus(row, controller); };
    a.onRowDoubleTap = [this, expand](const MosraRowPtr &row, int, const MosraColumnPtr &column) {
        onRowDoubleTap(row, column, expand);
    };
    return a;
}

// Lays out the goods grid and, for type 11, a drag handle and a fixed-width product column beside
// it. On other types grid2_, corner2_ and productColumn_ stay null, which is why the other methods
// test them.
QWidget *GoodsBillForm::billBody() {
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("billBody"));
    auto *row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const bool assembly = formArgs().typeId == 11;
    auto caption = [](const char *text) {
        auto *t = textView(QString::fromUtf8(text), {.fontSize = 13.6, .fontWeight = 700, .color = ThemeColor::text()});
        t->setContentsMargins(0, 0, 0, 6);
        return t;
    };
    auto *goodsColumn = new QVBoxLayout;
    goodsColumn->setSpacing(0);
    if (assembly)
        goodsColumn->addWidget(caption("原料出库"));
    // Made before the grid because gridArgs passes it on as the overlay.
    corner1_ = makeCorner(false);
    grid1_ = new FormGrid(gridArgs(false), body_);
    grid1_->setObjectName(QStringLiteral("goodsGrid"));
    // Lets eventFilter see the grid's resizes and put the corner back in place.
    grid1_->installEventFilter(this);
    goodsColumn->addWidget(grid1_, 1);
    row->addLayout(goodsColumn, 1);
    if (assembly) {
        // The handle reports movement only; dragExpand holds the width and its limits.
        auto *handle = new MouseResizeWidget([this](const DragUpdate &d) { dragExpand(d.delta.x()); }, body_);
        handle->setObjectName(QStringLiteral("expandHandle"));
        row->addWidget(handle);
        productColumn_ = new QWidget(body_);
        productColumn_->setObjectName(QStringLiteral("productColumn"));
        productColumn_->setFixedWidth(int(expandWidth_));
        auto *productLayout = new QVBoxLayout(productColumn_);
        productLayout->setContentsMargins(0, 0, 0, 0);
        productLayout->setSpacing(0);
        productLayout->addWidget(caption("成品入库"));
        corner2_ = makeCorner(true);
        grid2_ = new FormGrid(gridArgs(true), productColumn_);
        grid2_->setObjectName(QStringLiteral("productGrid"));
        grid2_->installEventFilter(this);
        productLayout->addWidget(grid2_, 1);
        row->addWidget(productColumn_);
    }
    // The grids exist now, so the corners can take the bill's state and their first position.
    refreshCorner(false);
    refreshCorner(true);
    return body_;
}

// The corner stays at the bottom left however the head and footer resize the grid.
bool GoodsBillForm::eventFilter(QObject *watched, QEvent *event) {
    // The comparison with grid2_ doubles as the expand argument. The event still goes on to the
    // base, so nothing is swallowed.
    if (event->type() == QEvent::Resize && (watched == grid1_ || watched == grid2_))
        refreshCorner(watched == grid2_);
    return BillFormState::eventFilter(watched, event);
}

// The handle sits on the product column's left edge, so moving right narrows it. From 600, a dx of
// 50 gives 550. In a body 1000 wide, a dx of -300 asks for 900 and gets 800, which leaves the
// goods grid 200.
void GoodsBillForm::dragExpand(double dx) {
    if (!productColumn_)
        return;
    const double maxWidth = body_ ? body_->width() : width();
    expandWidth_ = std::min(std::max(200.0, expandWidth_ - dx), maxWidth - 200);
    productColumn_->setFixedWidth(int(expandWidth_));
}

// The base goes first, then each existing grid gets new arguments, the matching mode and columns,
// and a corner that fits the new state.
void GoodsBillForm::redraw() {
    BillFormState::redraw();
    for (bool expand : {false, true}) {
        FormGrid *grid = expand ? grid2_ : grid1_;
        if (!grid)
            continue;
        grid->updateArgs(gridArgs(expand));
        followBill(expand ? gridController2 : gridController, expand);
        refreshCorner(expand);
    }
}

// The mode, the delete column and the stock column follow the bill, also when
// the grid was laid out only after the bill had loaded.
void GoodsBillForm::followBill(FormGridController *controller, bool expand) {
    if (!controller || !controller->isInited())
        return;
    // The same rule as in gridArgs, applied here to a grid that is already running.
    const bool editing = expand ? bm.editable : bm.status == 0;
    if (MosraGridStateManager *sm = controller->stateManager()) {
        const MosraGridMode mode = editing ? MosraGridMode::normal : MosraGridMode::select;
        // Listeners are told only of a real change of mode.
        if (sm->mode() != mode) {
            sm->setGridMode(mode);
            sm->notifyListeners();
        }
    }
    controller->showOrHideColumn(kFormGridDelField, editing);
    if (!expand)
        controller->showOrHideColumn(QStringLiteral("stock_qty"), bm.status == 0);
}

// ---- Rows

QList<FormRecord> GoodsBillForm::getGridList(FormGridController *controller, bool expand) {
    // Columns and mode are settled before the rows are made, so a line that is the first to need,
    // say, a batch column finds it shown.
    refreshGridColumnHide(controller);
    followBill(controller, expand);
    QList<FormRecord> rows;
    for (const auto &line : bm.cartGoodsList) {
        // Lines of the other grid are left out here; both live in the one list.
        if (line->expand != expand)
            continue;
        // The part common to the line's rows is built once and lent by pointer, so it has to
        // outlive the buildRowData calls below.
        const nlohmann::ordered_json head = line->rowHead();
        for (const auto &sku : line->skuList) {
            // A line with one plain SKU and one SKU of three batches gives 1 + 3 = 4 rows, and an
            // editable bill adds the entry row as a fifth.
            if (sku->batchs.isEmpty()) {
                rows.append(line->buildRowData(*sku, {.head = &head}));
                continue;
            }
            for (const auto &batch : sku->batchs)
                rows.append(line->buildRowData(*sku, {.batch = batch.get(), .head = &head}));
        }
    }
    if (bm.editable) {
        // The entry row: a line that is not on the bill.
        CartGoods entry(&bm, 0);
        // The entry row carries zero ids. Code that walks the rows, such as checkGridRows and
        // changePartner, skips a row whose auto_id is 0.
        entry.id = 0;
        entry.defaultSpecId = 0;
        GoodsSku sku(&entry, 0);
        sku.setDiscount(0);
        rows.append(entry.buildRowData(sku));
    }
    return rows;
}

// A column is shown as soon as one line needs it. All the bill's lines count, whichever grid they
// are in, and a bill without lines hides all six columns.
void GoodsBillForm::refreshGridColumnHide(FormGridController *controller) {
    if (!controller || !controller->isInited())
        return;
    bool color = false, size = false, batch = false, exp = false, sn = false;
    for (const auto &line : bm.cartGoodsList) {
        color = color || line->colorCount > 0;
        size = size || line->sizeCount > 0;
        batch = batch || line->batchState;
        exp = exp || line->expState;
        sn = sn || line->snState;
    }
    controller->showOrHideColumn(QStringLiteral("color_name"), color);
    controller->showOrHideColumn(QStringLiteral("size_name"), size);
    controller->showOrHideColumn(QStringLiteral("batch_code"), batch);
    // Both date columns hang on the one shelf-life flag.
    controller->showOrHideColumn(QStringLiteral("prod_date"), exp);
    controller->showOrHideColumn(QStringLiteral("exp_date"), exp);
    controller->showOrHideColumn(QStringLiteral("sku_sn_list"), sn);
}

// Pushes the lines' current figures into rows that already exist; it adds and removes none. Rows
// are indexed first, so many lines do not each cause a search through the whole grid.
void GoodsBillForm::updateCartGoodsRows(FormGridController *controller, const QList<const CartGoods *> &lines) {
    if (!controller || !controller->isInited())
        return;
    // One pass over the rows finds each SKU's first row and each batch's row.
    QHash<quint64, MosraRowPtr> skuRows;
    // Keyed by line and SKU, then by batch id, because the batches of one SKU share the outer key.
    QHash<quint64, QHash<int, MosraRowPtr>> batchRows;
    for (const MosraRowPtr &row : controller->rows()) {
        const quint64 key = goods_bill_form::rowKey(goods_bill_form::rowInt(*row, "auto_id"), goods_bill_form::rowInt(*row, "sku_auto_id"));
        // Keeps the first row found; a plain insert would leave the last one.
        if (!skuRows.contains(key))
            skuRows.insert(key, row);
        const QVariant batchId = goods_bill_form::cellValue(*row, "batch_id");
        // A null id marks a row without a batch. Converted unchecked, it would read as batch 0.
        if (!batchId.isNull())
            batchRows[key].insert(batchId.toInt(), row);
    }
    QList<std::pair<FormRecord, MosraRowPtr>> updates;
    for (const CartGoods *line : lines) {
        const nlohmann::ordered_json head = line->rowHead();
        for (const auto &sku : line->skuList) {
            const quint64 key = goods_bill_form::rowKey(line->autoId, sku->autoId);
            if (sku->batchs.isEmpty()) {
                // No row for the key gives a null pointer, and the SKU is skipped. rewriteAllRows
                // relies on this when it passes lines of both grids.
                if (MosraRowPtr row = skuRows.value(key))
                    updates.append({line->buildRowData(*sku, {.head = &head}), row});
                continue;
            }
            // A batch row shows its batch's quantity and amounts, not the SKU's.
            const QHash<int, MosraRowPtr> byBatch = batchRows.value(key);
            for (const auto &batch : sku->batchs)
                if (MosraRowPtr row = byBatch.value(batch->id))
                    updates.append({line->buildRowData(*sku, {.batch = batch.get(), .head = &head}), row});
        }
    }
    // The updates go in one call after the search is over, so the rows are not changed while being
    // indexed.
    controller->updateRows(updates);
    // a line's new figures may be wider than their columns
    if (!updates.isEmpty())
        fitFigures();
}

// The list holds a pointer to the caller's line, which need only last for this call.
void GoodsBillForm::updateCartGoodsRow(FormGridController *controller, const CartGoods &line) {
    updateCartGoodsRows(controller, {&line});
}

// ---- Partner and discount

QCoro::Task<> GoodsBillForm::changePartner(TpData partner, bool ownGroup) {
    QPointer<GoodsBillForm> self(this);
    // Choosing the present partner again changes nothing and keeps the rows as they are.
    if (partner.id == bm.tp.id)
        co_return;
    co_await bm.changeTp(partner);
    if (!self)
        co_return;
    headProvider.refresh();
    // A partner from outside the bill's own group affects the head alone; totals and rows are
    // left.
    if (!ownGroup)
        co_return;
    bm.refreshTotal();
    footerProvider.refresh();
    if (!gridController->isInited())
        co_return;
    QList<std::pair<FormRecord, MosraRowPtr>> updates;
    // Goes by row instead of by line, so each row is matched to its SKU and batch through the ids
    // it carries.
    for (const MosraRowPtr &row : gridController->rows()) {
        const int autoId = goods_bill_form::rowInt(*row, "auto_id");
        if (autoId == 0)
            continue;
        GoodsSku *sku = bm.findSkuFromId(autoId, goods_bill_form::rowInt(*row, "sku_auto_id"));
        // A row whose SKU is no longer on the bill is left untouched.
        if (!sku)
            continue;
        // A batch row keeps showing its own batch.
        const GoodsBatch *batch = nullptr;
        if (const QVariant batchId = goods_bill_form::cellValue(*row, "batch_id"); !batchId.isNull())
            for (const auto &b : sku->batchs)
                if (b->id == batchId.toInt())
                    batch = b.get();
        // If no batch matched, the pointer is null and the row is built from the SKU itself.
        updates.append({sku->goods->buildRowData(*sku, {.batch = batch}), row});
    }
    gridController->updateRows(updates);
    if (MosraGridStateManager *sm = gridController->stateManager())
        sm->setKeepFocus(true);
}

// Rate and rounding are both set before the totals are worked out, so the footer and rows do not
// show a mix of old and new. The goods grid alone is rewritten.
void GoodsBillForm::changeBillDiscount(double rate, double round) {
    bm.setBillDiscount(rate);
    bm.setBillRound(round);
    bm.refreshTotal();
    footerProvider.refresh();
    QList<const CartGoods *> lines;
    for (const auto &line : bm.cartGoodsList)
        lines.append(line.get());
    updateCartGoodsRows(gridController, lines);
}

// ---- Buttons

QList<QWidget *> GoodsBillForm::billButton() {
    // Before the bill is loaded its type can still be 0, and the type the form was opened with
    // stands in.
    const int typeId = bm.typeId ? bm.typeId : formArgs().typeId;
    const TextStyle plain{.fontSize = 13.6, .color = ThemeColor::text()};
    const QColor plainFill = BillColor::plainButton();
    QList<QWidget *> out;
    out << actionButton(QStringLiteral("打印"), [this] { printBill(); }, plainFill, plain);
    if (typeId == 1)
        out << actionButton(QStringLiteral("打印标签"), [this] { (void)printLabels(); }, plainFill, plain);
    out << actionButton(QStringLiteral("导出excel"), [this] { (void)exportExcel(); }, plainFill, plain);
    if (bm.editable)
        out << actionButton(QStringLiteral("excel导入"), [this] { (void)importExcel(); }, plainFill, plain);
    // A bill past draft can be taken back but not deleted here. A draft gets the delete button
    // once it has an id, so a bill not yet stored shows neither.
    if (bm.status != 0)
        out << actionButton(QStringLiteral("改为草稿"), [this] { (void)rollbackToDraft(); }, plainFill, plain);
    else if (formArgs().billId)
        out << actionButton(QStringLiteral("删除单据"), [this] { (void)deleteThisBill(); }, plainFill, plain);
    // A sale is posted (stock, debt, money) by its first action; shipping only marks it sent.
    const bool ships = typeId == 4;
    // Draft and first action need both conditions: an editable bill that is still a draft.
    if (bm.editable && bm.status == 0) {
        out << actionButton(bm.getActionName(0), [this] { (void)saveWithStatus(0); }, BillColor::draftButton(), plain);
        out << actionButton(bm.getActionName(1), [this] { (void)saveWithStatus(1); }, BillColor::firstButton(),
                            TST::content(ThemeColor::highlight()),
                            ships ? QString::fromUtf8(kPostHint) : QString());
    }
    // Offered on a sale in status 0 or 1, so shipping can follow posting or do both at once. It
    // does not depend on bm.editable.
    if (ships && (bm.status == 0 || bm.status == 1))
        out << actionButton(bm.getActionName(2), [this] { (void)saveWithStatus(2); }, BillColor::secondButton(),
                            TST::content(), QString::fromUtf8(kShipHint));
    return out;
}

// Refuses a bill without lines or with too many labels, then opens the label form without waiting
// for it.
QCoro::Task<> GoodsBillForm::printLabels() {
    if (bm.cartGoodsList.isEmpty()) {
        Toast::show(QStringLiteral("没有单据明细"));
        co_return;
    }
    // The bill's quantity is compared, not its number of lines: 500 still prints, 501 does not.
    if (bm.qty > kMaxLabels) {
        co_await UiService::showTips(QStringLiteral("提示"),
                                     QStringLiteral("一次打印的标签太多，不能进行处理，请减少商品或商品数量"));
        co_return;
    }
    goods_bill_form::dropFocus();
    auto t = PrintLabelForm::openForLines(bm.cartGoodsList);
    Q_UNUSED(t);
}

// Ends the way a save does: once the rollback is done the bill is marked saved, and the same
// follow-up runs with the form's id and callback.
QCoro::Task<> GoodsBillForm::rollbackToDraft() {
    QPointer<GoodsBillForm> self(this);
    const bool done = co_await rollbackAsked();
    if (!self || !done)
        co_return;
    // Set before the follow-up, so that it already finds the bill marked as saved.
    bm.saved = true;
    co_await saveBillOkProcess(formArgs().billId, formArgs().onSavedBill);
}

// Does nothing for a bill without an id. A deletion that was declined or failed leaves the form
// open and unchanged.
QCoro::Task<> GoodsBillForm::deleteThisBill() {
    QPointer<GoodsBillForm> self(this);
    if (!formArgs().billId)
        co_return;
    const bool done = co_await BillActions::remove(bm, *formArgs().billId);
    if (!self || !done)
        co_return;
    co_await saveBillOkProcess(formArgs().billId, formArgs().onSavedBill);
}

// Checks the rows, saves with the given status and, on success, runs the follow-up. A failed save
// keeps the form open with its content, ready for another try.
QCoro::Task<> GoodsBillForm::saveWithStatus(int status) {
    QPointer<GoodsBillForm> self(this);
    const QString caption = bm.getActionName(status);
    if (!co_await savePrepareData() || !self)
        co_return;
    // Tested after the checks, which can wait on the user. Nothing suspends between this test and
    // setting the flag, so of two clicks that both pass the checks only the first saves.
    if (saving_)
        co_return;
    saving_ = true;
    BM::SaveBillArgs args;
    // A draft is saved without an action name.
    if (status > 0)
        args.acName = caption;
    const bool ok = co_await bm.saveBill(status, std::move(args));
    if (!self)
        co_return;
    // Cleared on failure too, or no later save could start.
    saving_ = false;
    if (ok)
        co_await saveBillOkProcess(formArgs().billId, formArgs().onSavedBill);
}

// The leave question's draft goes through the rows' checks like the button's.
QCoro::Task<bool> GoodsBillForm::saveDraft() {
    QPointer<GoodsBillForm> self(this);
    // The left side is awaited first; self is then tested because the checks may have outlived the
    // form.
    if (!co_await savePrepareData() || !self)
        co_return false;
    if (saving_)
        co_return false;
    saving_ = true;
    const bool ok = co_await bm.saveBill(0);
    if (self)
        saving_ = false;
    // ok is a local, so the result can be returned even if the form has gone. The after-save
    // follow-up is left to the caller, unlike in saveWithStatus.
    co_return ok;
}

// ---- Row checks

QCoro::Task<bool> GoodsBillForm::savePrepareData() {
    QPointer<GoodsBillForm> self(this);
    // The goods grid is checked first, and a failure there stops before the product grid is looked
    // at.
    if (!co_await checkGridRows(gridController, false) || !self)
        co_return false;
    if (bm.typeId == 11 && !co_await checkGridRows(gridController2, true))
        co_return false;
    if (!self)
        co_return false;
    // The checks may have written new batch and SKU quantities into the bill, so the totals are
    // worked out again before it is saved.
    bm.refreshTotal();
    footerProvider.refresh();
    // Takes down a message that an earlier failed check may have left on screen.
    Toast::cancelToast();
    co_return true;
}

// Walks the rows in order and stops at the first hard error, with the cursor on the faulty cell.
// Serial count mismatches are asked about on the spot, missing prices once at the end. It also
// writes batch data to the bill, so rows passed before a failure have already been copied.
QCoro::Task<bool> GoodsBillForm::checkGridRows(FormGridController *controller, bool expand) {
    QPointer<GoodsBillForm> self(this);
    // A copy of the list, so the indexes used after the questions still point at the same rows.
    const QList<MosraRowPtr> rows = controller->rows();
    const int typeId = bm.typeId;
    // On these types, and for an assembly's products, batch number and production date are
    // mandatory where the goods track them. Elsewhere they may stay blank.
    const bool stockIn = QList<int>{1, 5, 8, 10}.contains(typeId) || (typeId == 11 && expand);
    UiService::showLoading(QStringLiteral("开始检查数据..."));
    UiService::setLoadingProgress(0, int(rows.size()), QStringLiteral("开始检查数据..."));
    // The loading box is closed before the message is shown and the cell focused, so it does not
    // cover them.
    auto fail = [&](const QString &message, const char *field, const MosraRowPtr &row) {
        UiService::closeLoading();
        Toast::show(message, {.duration = 2500});
        controller->setFocusCell(QString::fromLatin1(field), row);
    };
    QList<int> noPrice;
    for (int i = 0; i < rows.size(); ++i) {
        const MosraRowPtr row = rows[i];
        // Messages count rows from 1, the list from 0.
        const int n = i + 1;
        UiService::setLoadingProgress(n - 1, int(rows.size()), QStringLiteral("正在检查第 %1 行数据...").arg(n));
        if (goods_bill_form::rowInt(*row, "auto_id") == 0)
            continue;
        const double qty = goods_bill_form::rowNum(*row, "sku_qty");
        // Types 10 and 12 accept a quantity of 0.
        if (typeId != 10 && typeId != 12 && qty == 0) {
            fail(QStringLiteral("本行货品没有输入数量"), "sku_qty", row);
            co_return false;
        }
        // Only noted here, so that many unpriced rows lead to one question. A row whose unit rate
        // is 0 is not counted.
        if (goods_bill_form::rowNum(*row, "sku_cart_price") == 0 && goods_bill_form::rowNum(*row, "sku_unit_rate") != 0)
            noPrice.append(n);
        const bool batchState = goods_bill_form::rowBool(*row, "batch_state");
        const bool expState = goods_bill_form::rowBool(*row, "exp_state");
        // Text in a column the goods do not track is ignored and read as empty.
        const QString batchCode = batchState ? goods_bill_form::rowText(*row, "batch_code") : QString();
        const QString prodDate = expState ? goods_bill_form::rowText(*row, "prod_date") : QString();
        if (batchState && goods_bill_form::rowText(*row, "batch_code").isEmpty() && stockIn) {
            fail(QStringLiteral("本行货品开启了批次，请输入批次号"), "batch_code", row);
            co_return false;
        }
        if (expState && goods_bill_form::rowText(*row, "prod_date").isEmpty() && stockIn) {
            fail(QStringLiteral("本行货品开启了保质期，请输入生产日期"), "prod_date", row);
            co_return false;
        }
        // With neither a code nor a date on the row, the bill's batches are left as they are.
        if (!batchCode.isEmpty() || !prodDate.isEmpty()) {
            if (GoodsSku *sku = bm.findSkuFromId(goods_bill_form::rowInt(*row, "auto_id"), goods_bill_form::rowInt(*row, "sku_auto_id"))) {
                // The row's own batch takes what the row shows; a SKU without
                // batches gets its first.
                GoodsBatch *batch = nullptr;
                const QVariant batchId = goods_bill_form::cellValue(*row, "batch_id");
                for (const auto &b : sku->batchs)
                    if (!batchId.isNull() && b->id == batchId.toInt())
                        batch = b.get();
                // A row without a matching batch id takes the SKU's sole batch. With none, or with
                // several to choose from, findAddBatch decides by code and date.
                if (!batch && sku->batchs.size() == 1)
                    batch = sku->batchs.first().get();
                if (!batch)
                    batch = sku->findAddBatch(batchCode, prodDate);
                if (batchState)
                    batch->code = batchCode;
                if (expState)
                    batch->prodDate = prodDate;
                // Starts from 0, so a batch not found in the stock list counts as having no stock.
                // The search compares the code and date set just above, so those must be written
                // first.
                batch->stockQty = 0;
                for (const auto &stock : sku->goods->batchStockList)
                    if (stock.code == batch->code && stock.prodDate == batch->prodDate) {
                        batch->stockQty = stock.qty.raw().value_or(0);
                        break;
                    }
                batch->setQty(qty);
                // With 10 in stock and 8 on the row, the difference is -2.
                batch->diffQty = qty - batch->stockQty;
                // Done after this batch's quantity is set: batches of 3 and 5 make the SKU 8.
                sku->setQty(sku->sumBatchQty());
            }
        }
        if (goods_bill_form::rowBool(*row, "sn_state")) {
            // Empty parts are dropped, so "A1,,A2," counts as two and an empty cell as none.
            const int count = int(goods_bill_form::rowText(*row, "sku_sn_list").split(u',', Qt::SkipEmptyParts).size());
            // The quantity may have decimals; 2.5 matches no count and always brings the question.
            if (count != qty) {
                const bool go = co_await UiService::confirm(
                    QStringLiteral("第%1行序列号个数和货品数量不一致，确认继续吗？").arg(n));
                if (!self)
                    co_return false;
                if (!go) {
                    UiService::closeLoading();
                    // The user is taken to the quantity, one of the two figures that disagree.
                    controller->setFocusCell(QStringLiteral("sku_qty"), row);
                    co_return false;
                }
            }
        }
    }
    UiService::closeLoading();
    if (!noPrice.isEmpty()) {
        QStringList first;
        // At most 20 row numbers are listed. With 25 such rows the text gives the first 20 and
        // then the total of 25; with exactly 20 no total is added.
        for (int i = 0; i < std::min<qsizetype>(20, noPrice.size()); ++i)
            first << QString::number(noPrice[i]);
        QString question = QStringLiteral("第") + first.join(u',') + QStringLiteral("行");
        if (noPrice.size() >= 21)
            question += QStringLiteral("等%1行").arg(noPrice.size());
        question += QStringLiteral("没有输入单价，确认继续吗？");
        const bool go = co_await UiService::confirm(question);
        if (!self)
            co_return false;
        if (!go) {
            // Back from the row number to the list index: row 3 is rows[2].
            const int at = noPrice.first() - 1;
            if (MosraCell *cell = rows[at]->cell(QStringLiteral("sku_cart_price")))
                controller->moveToCell(cell, at);
            co_return false;
        }
    }
    co_return true;
}
