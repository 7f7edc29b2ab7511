// Typing in the goods bill's grids: the entry row's search and its overlay,
// edits of filled rows, the keys, row deletion, double clicks and the barcode
// inputs.
#include "forms/bill/goods_bill_form.h"
#include "forms/report/stock/stock_query_info_form.h"

#include "forms/bill/goods_search_overlay.h"
#include "model/bill/bill_groups.h"
#include "model/bill/bill_math.h"
#include "model/goods_info_model.h"
#include "model/goods_list_model.h"
#include "util/audio_util.h"
#include "util/bill_theme.h"
#include "util/date_utils.h"
#include "util/device_utils.h"
#include "util/firm.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/dialog/barcode_goods_dialog.h"
#include "widgets/editor/text_editor.h"
#include "widgets/grid/mosra_grid/manager/event/mosra_key_manager_event.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace goods_grid_editing {
namespace {

// A row without this cell yields a null QVariant, so the helpers built on this need no test of
// their own for a column the row lacks.
QVariant valueOf(const MosraRow &row, const QString &field) {
    const MosraCell *c = row.cell(field);
    return c ? c->value() : QVariant();
}
// A null or non-numeric value becomes 0, which the code below reads as "none": auto_id 0 is a row
// without a bill line, id 0 a row without goods.
int intOf(const MosraRow &row, const char *field) { return valueOf(row, QString::fromLatin1(field)).toInt(); }
QString textOf(const MosraRow &row, const char *field) {
    const QVariant v = valueOf(row, QString::fromLatin1(field));
    return v.isNull() ? QString() : v.toString();
}
// The entry row, where goods are searched, is told from filled rows by its missing goods id alone.
bool isEmptyRow(const MosraRow &row) { return intOf(row, "id") == 0; }
bool isCodeOrName(const QString &field) { return field == QLatin1String("code") || field == QLatin1String("name"); }
// A column the row lacks is skipped silently, so callers can clear code and name without checking
// the layout first.
void setCell(MosraRow &row, const char *field, const QVariant &value) {
    if (MosraCell *c = row.cell(QString::fromLatin1(field)))
        c->setValue(value);
}
// One spec is no choice, but a single colour or size already is. Counts 1, 0, 0 give false and go
// straight into the bill; 1, 1, 0 or 2, 0, 0 give true and lead to the SKU selection.
bool manySkus(int specCount, int colorCount, int sizeCount) { return specCount > 1 || colorCount > 0 || sizeCount > 0; }
// Recent picks put first only when they hold the text somewhere.
bool recentMatches(const BillGoodsData &g, const QString &text) {
    // The match is case-sensitive, and an empty text would match every name, so the caller asks
    // only when text was typed.
    return g.name.contains(text) || (!g.code.isEmpty() && g.code.contains(text)) ||
           (!g.barcode.isEmpty() && g.barcode.contains(text));
}

// The barcode input: a label and a field, filled while it waits for a scan.
class BarcodeBox : public QWidget {
public:
    using QWidget::QWidget;
    // Null until makeBarcodeInput has built the field, which needs the box as its parent first;
    // refresh and paintEvent therefore test it.
    TextEditor *editor = nullptr;
    // Both the placeholder and the painted fill depend on the focus, so a focus change has to set
    // the one and request a repaint for the other.
    void refresh() {
        const bool focused = editor && editor->hasFieldFocus();
        if (editor)
            editor->field()->setPlaceholderText(focused ? QStringLiteral("请打开扫码枪，扫码商品条码...")
                                                        : QStringLiteral("点击此处，扫条码录入单据商品"));
        update();
    }

protected:
    // Without the focus nothing is painted, so the coloured fill itself shows that a scan will
    // land in this field.
    void paintEvent(QPaintEvent *) override {
        if (!editor || !editor->hasFieldFocus())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(BillColor::barcodeFocusFill());
        p.drawRoundedRect(rect(), 4, 4);
    }
};

} // namespace
} // namespace goods_grid_editing

using namespace goods_grid_editing;

// ---- The barcode input

QWidget *GoodsBillForm::makeBarcodeInput(bool expand, QWidget *parent) {
    const double scale = ENV::fontScaleFactor;
    auto *box = new BarcodeBox(parent);
    box->setObjectName(QStringLiteral("barcodeBox"));
    box->setFixedSize(int(290 * scale), int(30 * scale));
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(6, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(textView(QStringLiteral("扫码录入："), {.fontSize = 12, .color = ThemeColor::text()}, box), 0,
                 Qt::AlignVCenter);
    // The redraw is queued and may come due after the box is gone; the guarded pointer is then
    // null.
    QPointer<BarcodeBox> guard(box);
    auto redraw = [guard] {
        // after the field has taken or lost the focus
        QTimer::singleShot(0, guard, [guard] {
            if (guard)
                guard->refresh();
        });
    };
    // The hint equals the unfocused text of BarcodeBox::refresh, so the field reads the same
    // before its first focus change as after losing the focus. Submitting starts scanBarcode
    // without waiting for it.
    auto *editor = new TextEditor({.autoSelection = true,
                                   .onFocus = redraw,
                                   .onBlur = [redraw](const QString &) { redraw(); },
                                   .showClear = true,
                                   .height = 30 * scale,
                                   .onSubmitted = [this, expand](const QString &text) { (void)scanBarcode(expand, text); },
                                   .textInputAction = TextInputAction::done,
                                   .contentPadding = Insets::all(2),
                                   .hintText = QStringLiteral("点击此处，扫条码录入单据商品"),
                                   .style = TextStyle{.fontSize = 12, .color = BillColor::barcodeText()}},
                                  box);
    editor->setObjectName(QStringLiteral("barcodeInput"));
    box->editor = editor;
    l->addWidget(editor, 1);
    (expand ? barcode2_ : barcode1_) = editor;
    return box;
}

// Looks the code up, falls back on the append dialog when nothing is found, and passes the goods
// to addBarCodeGoods. The code is taken by value because the coroutine may still run after the
// submitting callback has returned and its string is gone.
QCoro::Task<> GoodsBillForm::scanBarcode(bool expand, QString code) {
    QPointer<GoodsBillForm> self(this);
    TextEditor *input = barcodeInput(expand);
    // Blank input ends here without a lookup, a dialog or a sound.
    if (code.trimmed().isEmpty())
        co_return;
    auto finding = bm.loadSelectGoodsList(1, {.barcode = code});
    QList<BillGoodsData> found = co_await finding;
    // The form can be closed during a wait, so self is tested after each co_await here before a
    // member is touched.
    if (!self)
        co_return;
    selectGoodsList_ = found;
    std::optional<BillGoodsData> goods;
    if (found.isEmpty()) {
        // plays error.wav, asks the cloud catalogue, may create the goods
        auto appending = appendBarcodeGoodsDialog(code, bm.typeId, bm.tp.levelId);
        goods = co_await appending;
        if (!self)
            co_return;
    } else {
        goods = found.first();
    }
    if (goods) {
        co_await addBarCodeGoods(expand, *goods);
        if (!self)
            co_return;
        // addBarCodeGoods leaves the cursor on the quantity cell. Taking the focus back lets the
        // next scan arrive here instead of being typed into the grid as a quantity.
        if (isVisible() && input)
            input->input()->setFocus(Qt::OtherFocusReason);
        AudioUtil::playAssetSound(QStringLiteral("ok.wav"));
    }
    // The field is emptied whether or not goods were added, otherwise the next scan would meet the
    // old code.
    if (input) {
        input->controller()->setText(QString());
        if (auto *box = qobject_cast<QWidget *>(input->parentWidget()))
            box->update();
    }
}

// Adds one unit of the scanned goods. A row that already holds them leads to its line; otherwise a
// new row goes in at the place of the last row. Goods with several SKUs are handed to
// selectGoodsSku instead.
QCoro::Task<> GoodsBillForm::addBarCodeGoods(bool expand, BillGoodsData goods) {
    QPointer<GoodsBillForm> self(this);
    FormGridController *controller = controllerOf(expand);
    // The id is dereferenced below, so goods without one stop here.
    if (!controller || !controller->isInited() || !goods.id.isSet())
        co_return;
    const QList<MosraRowPtr> rows = controller->rows();
    if (rows.isEmpty())
        co_return;
    MosraRowPtr target;
    // The first row with the same goods decides; later rows of the same goods are not looked at.
    for (const MosraRowPtr &r : rows)
        if (intOf(*r, "id") == *goods.id) {
            target = r;
            break;
        }
    // 0 means that the goods are not in the grid yet. The value goes to findAddGoods and later
    // chooses between refreshing the line's rows and inserting a new one.
    const int lineId = target ? intOf(*target, "auto_id") : 0;
    if (!target)
        target = rows.last();
    const int at = int(rows.indexOf(target));
    if (manySkus(goods.specCount, goods.colorCount, goods.sizeCount)) {
        co_await selectGoodsSku(controller, target, *goods.id, expand);
        co_return;
    }
    auto adding = bm.findAddGoods(expand, lineId, *goods.id);
    std::shared_ptr<CartGoods> line = co_await adding;
    if (!self || !line)
        co_return;
    // Goods that get this far have no colours or sizes, so the default spec alone names the SKU.
    // Key 0 is the spec, as in getSelectGoods, and the id is 0 when there is no default.
    selIds_ = {{0, goods.defaultSpecId.value_or(0)}};
    selNames_ = {{0, goods.defaultSpecName}};
    GoodsSku *sku = line->findAddSku(selIds_, selNames_);
    // The quantity is raised, not set: a SKU at 2 goes to 3. Rounding to six places keeps binary
    // noise from building up over many scans of fractional quantities.
    sku->setQty(BillMath::round(sku->qty() + 1, 6));
    sku->diffQty = sku->qty() - sku->stockQty;
    bm.refreshTotal();
    footerProvider.refresh();
    refreshGridColumnHide(controller);
    if (lineId != 0)
        updateCartGoodsRow(controller, *line);
    else
        insertLineRow(controller, *line, *sku, at);
    // The rows are read again because an insert shifts them. With rows [A, entry] and at = 1 the
    // result is [A, new, entry], so index 1 now is the new row.
    const QList<MosraRowPtr> now = controller->rows();
    if (at >= 0 && at < now.size())
        controller->setFocusCell(QStringLiteral("sku_qty"), now[at]);
}

// ---- Typing in the entry row

void GoodsBillForm::onCellChanged(const MosraGridOnChangedEvent &event, bool expand) {
    if (!event.column || !event.row)
        return;
    const QString &field = event.column->field;
    // The remark of a row is its line's.
    if (field == QLatin1String("comment")) {
        // A remark is stored on its line with every change, not on submit. The test for 0 keeps
        // text typed in the entry row from reaching a line.
        const int autoId = intOf(*event.row, "auto_id");
        for (const auto &line : bm.cartGoodsList)
            if (line->autoId == autoId && autoId != 0)
                line->comment = event.value.isNull() ? QString() : event.value.toString();
        return;
    }
    // Only code and name of a row without a bill line start a search, and without an offset the
    // overlay could not be placed.
    if (!event.offset || intOf(*event.row, "auto_id") != 0 || !isCodeOrName(field))
        return;
    // Each grid has its own timer, text and offset, so typing in one does not disturb a search
    // waiting in the other.
    const int g = expand ? 1 : 0;
    const QString text = event.value.isNull() ? QString() : event.value.toString();
    settleText_[g] = text;
    settleOffset_[g] = *event.offset;
    // The timer is created once, on the first typing in this grid, and belongs to the form, which
    // deletes it.
    if (!settle_[g]) {
        settle_[g] = new QTimer(this);
        settle_[g]->setSingleShot(true);
        settle_[g]->setInterval(kSettleMs);
        connect(settle_[g], &QTimer::timeout, this, [this, expand] { settleSearch(expand); });
    }
    // An emptied cell does not wait: the pending timer is stopped, so the old text cannot be
    // searched afterwards, and the list for the empty text is requested at once.
    if (text.isEmpty()) {
        settle_[g]->stop();
        (void)showGoodsListOverlay(*event.offset, QString(), expand);
        return;
    }
    settle_[g]->start(); // restarted by every key of a burst
}

// Runs when typing has paused and uses the last stored text. Typing "a", "ab", "abc" without a
// pause gives a single search for "abc".
void GoodsBillForm::settleSearch(bool expand) {
    const int g = expand ? 1 : 0;
    if (!settleText_[g].isEmpty())
        (void)showGoodsListOverlay(settleOffset_[g], settleText_[g], expand);
}

QCoro::Task<> GoodsBillForm::showGoodsListOverlay(QPointF offset, QString text, bool expand) {
    QPointer<GoodsBillForm> self(this);
    FormGridController *controller = controllerOf(expand);
    if (!controller || !controller->isInited())
        co_return;
    // Each search takes the next number, and closeOverlay raises the counter too. If search 6
    // starts while 5 is still loading, the reply to 5 no longer equals the counter and is dropped.
    const quint64 generation = ++searchGeneration_;
    auto loading = bm.loadSelectGoodsList(20, {.q = text});
    QList<BillGoodsData> found = co_await loading;
    // A reply to an older text, or to a search the user has closed since.
    if (!self || generation != searchGeneration_)
        co_return;
    // For an empty text the order of the reply is kept.
    if (!searchGoodsList_.isEmpty() && !text.isEmpty()) {
        // Recent picks first, as the service prices and counts them for this bill.
        QList<BillGoodsData> first;
        for (const BillGoodsData &recent : searchGoodsList_) {
            if (!recentMatches(recent, text))
                continue;
            // A recent pick is moved within the reply, never added to it. With found [A, B, C, D]
            // and matching recent picks [C, X, A], first becomes [C, A] and the result is [C, A,
            // B, D]; X is left out. Taking the item out of found also keeps it from appearing
            // twice.
            for (qsizetype i = 0; i < found.size(); ++i)
                if (found[i].id == recent.id) {
                    first.append(found.takeAt(i));
                    break;
                }
        }
        found = first + found;
    }
    selectGoodsList_ = found;
    // The old overlay goes only now that the reply is here, so the previous list stays visible
    // while the next one loads.
    if (overlay_)
        overlay_->deleteLater();
    QWidget *win = window();
    // A permission that is not set counts as refused: on the listed bill types the price is masked
    // unless viewing cost prices is explicitly allowed.
    const bool mask = BillGroup::costMasked.contains(bm.typeId) &&
                      !(Firm::data.viewCostPrice.isSet() && *Firm::data.viewCostPrice);
    GoodsSearchOverlayArgs args{
        .goods = selectGoodsList_,
        .text = text,
        .maskPrice = mask,
        .place = goodsSearchOverlayPlace(offset, int(selectGoodsList_.size()), win->height(), DeviceUtils::isPad()),
        // the overlay may outlive the form by a turn of the event loop
        .onPick =
            [self, expand](const BillGoodsData &g) {
                if (self)
                    (void)self->addSelectGoods(expand, g);
            },
        .onClose =
            [self] {
                if (!self)
                    return;
                // The list has to go along with the overlay, because onCellSubmit picks a single
                // remaining result on Enter even with no overlay showing.
                self->selectGoodsList_.clear();
                self->closeOverlay();
            },
    };
    overlay_ = new GoodsSearchOverlay(win, std::move(args));
}

// Ends the search for both grids, whichever one opened the overlay. It leaves selectGoodsList_
// alone, so a caller that wants the results forgotten clears that list itself.
void GoodsBillForm::closeOverlay() {
    // a search still under way opens nothing after this
    ++searchGeneration_;
    // A timer still counting down would otherwise start a new search and bring the overlay back.
    for (QTimer *t : settle_)
        if (t)
            t->stop();
    if (overlay_) {
        // Deletion waits for the event loop because this can be called from the overlay's own
        // callbacks; hiding makes it vanish at once.
        overlay_->hide();
        overlay_->deleteLater();
        overlay_ = nullptr;
    }
}

// Keeps the picks newest first and without duplicates: choosing B from [A, B] gives [B, A]. Beyond
// kMaxSearchGoods the oldest pick drops off the end.
void GoodsBillForm::rememberPick(const BillGoodsData &goods) {
    searchGoodsList_.removeIf([&](const BillGoodsData &g) { return g.id == goods.id; });
    searchGoodsList_.prepend(goods);
    while (searchGoodsList_.size() > kMaxSearchGoods)
        searchGoodsList_.removeLast();
}

// An index of -1, from a row no longer in the grid, is raised to 0 and inserts at the top.
void GoodsBillForm::insertLineRow(FormGridController *controller, const CartGoods &line, const GoodsSku &sku, int at) {
    controller->insertRows({line.buildRowData(sku)}, std::max(0, at));
}

// Brings goods picked in the overlay, or the single result taken on submit, into the bill. Unlike
// a scan it leaves the quantity alone and puts the cursor on the cell to be filled next.
QCoro::Task<> GoodsBillForm::addSelectGoods(bool expand, BillGoodsData goods) {
    QPointer<GoodsBillForm> self(this);
    FormGridController *controller = controllerOf(expand);
    if (!controller || !controller->isInited() || !goods.id.isSet())
        co_return;
    // The partner checks come before anything is cleared, so after a refusal the typed text and
    // the results are still there and the pick can be repeated.
    if (BillGroup::isSale(bm.typeId) && !bm.tp.id) {
        Toast::show(QStringLiteral("请先选择客户！"), {.duration = 2000});
        co_return;
    }
    if (BillGroup::isPurchase(bm.typeId) && !bm.tp.id) {
        Toast::show(QStringLiteral("请先选择供应商！"), {.duration = 2000});
        co_return;
    }
    MosraGridStateManager *sm = controller->stateManager();
    const QList<MosraRowPtr> rows = controller->rows();
    // The cursor's row is meant; the last row stands in when the grid has no current one.
    MosraRowPtr target = sm && sm->currentRow() ? sm->currentRow() : (rows.isEmpty() ? nullptr : rows.last());
    if (!target)
        co_return;
    // These cells hold the search text, not goods data, so they are emptied before the goods go
    // in.
    setCell(*target, "code", QVariant());
    setCell(*target, "name", QVariant());
    if (sm && sm->currentCell())
        sm->currentCell()->setValue(QVariant());
    if (sm)
        sm->setEditing(false);
    // Without this the next submitted code or name cell would find the single result again and add
    // it a second time.
    selectGoodsList_.clear();
    closeOverlay();
    const int at = int(rows.indexOf(target));
    const int autoId = intOf(*target, "auto_id");
    if (manySkus(goods.specCount, goods.colorCount, goods.sizeCount)) {
        // Remembered before the SKU selection, so the goods count as a recent pick even if no SKU
        // is chosen.
        rememberPick(goods);
        co_await selectGoodsSku(controller, target, *goods.id, expand);
        co_return;
    }
    auto finding = bm.findAddGoods(expand, autoId, *goods.id);
    std::shared_ptr<CartGoods> line = co_await finding;
    if (!self)
        co_return;
    if (!line)
        co_return;
    selIds_ = {{0, goods.defaultSpecId.value_or(0)}};
    selNames_ = {{0, goods.defaultSpecName}};
    GoodsSku *sku = line->findAddSku(selIds_, selNames_);
    bm.refreshTotal();
    footerProvider.refresh();
    refreshGridColumnHide(controller);
    if (autoId != 0)
        updateCartGoodsRow(controller, *line);
    else
        insertLineRow(controller, *line, *sku, at);
    // The cursor goes to what has to be entered first: the batch code for batch goods when stock
    // comes in, else the serial numbers if the goods carry them, else the quantity. Batch goods on
    // other bill types fall through to the last two.
    const char *field = goods.batchState && BT::inStockType(bm.typeId, expand) ? "batch_code"
                        : goods.snState                                       ? "sku_sn_list"
                                                                              : "sku_qty";
    const QList<MosraRowPtr> now = controller->rows();
    if (at >= 0 && at < now.size())
        controller->setFocusCell(QString::fromLatin1(field), now[at]);
    rememberPick(goods);
}

// ---- Submitted cells

CartGoods *GoodsBillForm::getSelectGoods(const MosraRow &row) {
    // Finds the bill line behind a row and, as a side effect, makes the row's SKU the current
    // selection: key 0 spec, 1 size, 2 colour. Without a matching line it returns null and leaves
    // the selection as it was. The line stays owned by the bill, so the pointer must not be kept
    // beyond its removal.
    const int autoId = intOf(row, "auto_id");
    for (const auto &line : bm.cartGoodsList)
        if (line->autoId == autoId) {
            selIds_ = {{0, intOf(row, "spec_id")}, {1, intOf(row, "size_id")}, {2, intOf(row, "color_id")}};
            selNames_ = {{0, textOf(row, "spec_name")}, {1, textOf(row, "size_name")}, {2, textOf(row, "color_name")}};
            return line.get();
        }
    return nullptr;
}

void GoodsBillForm::onCellSubmit(const MosraGridOnCellSubmittedEvent &event, bool expand) {
    if (!event.column || !event.row)
        return;
    FormGridController *controller = controllerOf(expand);
    const QString &field = event.column->field;
    const QString text = event.value.isNull() ? QString() : event.value.toString();
    if (isCodeOrName(field)) {
        // A single result needs no choosing, so Enter takes it directly. This comes first, because
        // otherwise a typed name with exactly one match would be offered as new goods.
        if (selectGoodsList_.size() == 1) {
            (void)addSelectGoods(expand, selectGoodsList_.first());
            return;
        }
        // Only a name typed in the entry row can become new goods; a code alone just closes the
        // overlay.
        if (isEmptyRow(*event.row) && field == QLatin1String("name") && !text.isEmpty()) {
            (void)submitNewName(event.row, text, expand);
            return;
        }
        closeOverlay();
        if (!isEmptyRow(*event.row))
            if (CartGoods *line = getSelectGoods(*event.row)) {
                // the code and name of a filled row are the goods'
                if (event.cell)
                    event.cell->setValue(field == QLatin1String("code") ? line->code : line->name);
                if (controller && controller->stateManager())
                    controller->stateManager()->notifyListeners();
            }
        return;
    }
    // The entry row has no line that could store a figure, so the value is wiped again instead of
    // looking as if it were saved.
    if (isEmptyRow(*event.row)) {
        if (event.cell && !event.cell->value().isNull()) {
            event.cell->setValue(QVariant());
            if (controller && controller->stateManager())
                controller->stateManager()->notifyListeners();
        }
        return;
    }
    if (CartGoods *line = getSelectGoods(*event.row))
        editFilledRow(event, *line);
    Q_UNUSED(expand);
}

// Checks whether the typed name, with the typed code if there is one, is already known, and after
// a confirmation creates the goods and adds them to the bill. If they exist already, nothing is
// created and the entry row is cleared.
QCoro::Task<> GoodsBillForm::submitNewName(MosraRowPtr row, QString text, bool expand) {
    QPointer<GoodsBillForm> self(this);
    FormGridController *controller = controllerOf(expand);
    // Also cancels a search under way, which could otherwise open its overlay over the question
    // below.
    closeOverlay();
    const QString code = textOf(*row, "code");
    auto looking = GoodsListModel::getCodeNameGoods(code.isEmpty() ? std::nullopt : std::optional<QString>(code), text);
    const std::optional<int> existing = co_await looking;
    if (!self)
        co_return;
    bool added = false;
    if (!existing) {
        const bool yes = co_await UiService::confirm(QStringLiteral("货品资料无【") + text + QStringLiteral("】，是否作为新品录入？"));
        if (!self)
            co_return;
        if (yes) {
            const int unitId = Firm::config ? int(*Firm::config->defaultUnitId) : 0;
            auto creating = GoodsInfoModel::saveBillNewGoods(code.isEmpty() ? std::nullopt : std::optional<QString>(code),
                                                             text, unitId);
            const std::optional<int> id = co_await creating;
            if (!self)
                co_return;
            if (!id) {
                Toast::show(QStringLiteral("新增货品失败"));
                co_return; // the typed code and name stay
            }
            setCell(*row, "code", QVariant());
            setCell(*row, "name", QVariant());
            auto finding = bm.findAddGoods(expand, 0, *id);
            std::shared_ptr<CartGoods> line = co_await finding;
            if (!self)
                co_return;
            if (line) {
                line->newGoods = true;
                selIds_ = {{0, line->defaultSpecId.value_or(0)}};
                selNames_ = {{0, line->defaultSpecName}};
                GoodsSku *sku = line->findAddSku(selIds_, selNames_);
                bm.refreshTotal();
                footerProvider.refresh();
                refreshGridColumnHide(controller);
                // The new line goes in before the last row. With 3 rows at is 2, and the former
                // last row moves to index 3.
                const int at = int(controller->rows().size()) - 1;
                insertLineRow(controller, *line, *sku, at);
                controller->setFocusCell(QStringLiteral("sku_qty"), controller->rows().value(at));
                closeOverlay();
                added = true;
            }
        }
    }
    // Reached with false when the goods exist, the user declined or no line came back. The typed
    // text is dropped and the cursor returns to the code for another try.
    if (!added) {
        setCell(*row, "code", QVariant());
        setCell(*row, "name", QVariant());
        if (controller->stateManager())
            controller->stateManager()->notifyListeners();
        controller->setFocusCell(QStringLiteral("code"), row);
    }
}

// Each branch of editFilledRow that changes a figure ends here. The totals are computed before
// anything is redrawn, so rows and footer show the same state.
void GoodsBillForm::afterLineEdit(CartGoods &line, bool expand) {
    bm.refreshTotal();
    // the rows first: the footer's listeners fit the columns to what they show
    updateCartGoodsRow(controllerOf(expand), line);
    footerProvider.refresh();
}

// Writes a submitted cell into the line, its SKU or its batch, chosen by the column. The grid is
// taken from the line's own expand flag.
void GoodsBillForm::editFilledRow(const MosraGridOnCellSubmittedEvent &event, CartGoods &line) {
    const MosraRow &row = *event.row;
    const QString &field = event.column->field;
    const bool expand = line.expand;
    // Empty or non-numeric input counts as 0 in the number columns.
    const double value = event.value.toDouble();
    // May be null. The branches that need a SKU test for it, while the two price branches work by
    // spec and do without.
    GoodsSku *sku = line.findSkuFromAutoId(intOf(row, "sku_auto_id"));
    FormGridController *controller = controllerOf(expand);
    auto notify = [controller] {
        if (controller && controller->stateManager())
            controller->stateManager()->notifyListeners();
    };
    if (field == QLatin1String("sku_qty")) {
        if (!sku)
            return;
        const QVariant batchId = valueOf(row, QStringLiteral("batch_id"));
        if ((line.batchState || line.expState) && !batchId.isNull()) {
            // The row's batch takes the quantity; its SKU holds the sum of its batches.
            GoodsBatch *batch = nullptr;
            for (const auto &b : sku->batchs)
                if (b->id == batchId.toInt())
                    batch = b.get();
            // No batch with this id is in the SKU, so it is looked up by code and production date,
            // and added if need be.
            if (!batch)
                batch = sku->findAddBatch(textOf(row, "batch_code"), textOf(row, "prod_date"));
            batch->setQty(value);
            // The difference is entered minus stock: 12.5 entered against a stock of 10 gives 2.5,
            // and 8 gives -2.
            batch->diffQty = BillMath::round(value - batch->stockQty, 6);
            // The SKU's quantity is never typed on a batch row but summed: with batches of 3 and
            // 5, changing the 3 to 4 makes it 9.
            sku->setQty(sku->sumBatchQty());
        } else {
            sku->setQty(value);
        }
        sku->diffQty = BillMath::round(sku->qty() - sku->stockQty, 6);
        afterLineEdit(line, expand);
    } else if (field == QLatin1String("sku_price")) {
        line.updateGoodsSpecPrice(intOf(row, "spec_id"), value);
        afterLineEdit(line, expand);
    } else if (field == QLatin1String("sku_cart_price")) {
        if (intOf(row, "sku_cart_state") != 0)
            return; // a gift keeps its price
        line.updateGoodsCartPrice(intOf(row, "spec_id"), value);
        afterLineEdit(line, expand);
    } else if (field == QLatin1String("sku_discount")) {
        // An unchanged discount is skipped, so merely leaving the cell does not recompute the
        // line.
        if (sku && sku->discount() != value) {
            sku->setDiscount(value);
            afterLineEdit(line, expand);
        }
    } else if (field == QLatin1String("sku_round")) {
        if (sku)
            sku->round = value;
        afterLineEdit(line, expand);
    } else if (field == QLatin1String("sku_cart_total")) {
        if (!sku)
            return;
        // The typed total is kept and the gap to price times quantity becomes the rounding amount.
        // At 3.33 × 3 = 9.99 a typed 9.9 gives a round of 0.09; a total above the product makes it
        // negative.
        sku->cartTotal = value;
        // exact: in doubles cartPrice × qty − value leaves noise that would be saved
        sku->round = BillMath::rounded(BillMath::dec(sku->cartPrice()) * BillMath::dec(sku->qty()) - BillMath::dec(value), 6);
        afterLineEdit(line, expand);
    } else if (field == QLatin1String("batch_code")) {
        // Goods not managed by batch cannot carry a code, so the typed one is wiped.
        if (!line.batchState && event.cell) {
            event.cell->setValue(QVariant());
            notify();
        }
    } else if (field == QLatin1String("prod_date")) {
        if (!line.expState) {
            if (event.cell) {
                event.cell->setValue(QVariant());
                notify();
            }
            return;
        }
        // An emptied date is not an error: no message appears and the expiry date stays as it is.
        const QString text = textOf(row, "prod_date");
        if (text.isEmpty())
            return;
        std::optional<QDateTime> date;
        // A text that cannot be parsed may throw, and an exception must not escape into the grid's
        // event handling.
        try {
            date = strToTime(text);
        } catch (const std::exception &) {
            // no date: the toast below
        }
        // strict: a month 80 must not roll over into a later year
        if (!date || !date->isValid() || !QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).isValid()) {
            Toast::show(QStringLiteral("输入日期格式不合法！请输入类似【2020-08-08】的日期格式，年份4位-月份2位-日期2位"));
            return;
        }
        // Expiry is the production date plus the row's exp_days: 2020-08-08 with 30 days gives
        // 2020-09-07.
        if (MosraCell *exp = event.row->cell(QStringLiteral("exp_date"))) {
            exp->setValue(timeToStr(date->addDays(intOf(row, "exp_days"))));
            notify();
        }
    }
}

// ---- Keys

bool GoodsBillForm::onGridKey(const MosraKeyManagerEvent &event, bool expand) {
    // The result tells the grid whether to go on with the key itself: true passes it on, false
    // ends it here. Releases are passed on, so each press acts once.
    if (event.isKeyUpEvent())
        return true;
    FormGridController *controller = controllerOf(expand);
    MosraGridStateManager *sm = controller ? controller->stateManager() : nullptr;
    if (!sm)
        return true;
    const MosraColumnPtr column = sm->currentColumn();
    const MosraRowPtr row = sm->currentRow();
    if (event.isEnter() && column && column->field == kFormGridDelField) {
        if (row && intOf(*row, "auto_id") != 0 && bm.editable && bm.status == 0) {
            const int autoId = intOf(*row, "auto_id");
            // The index is noted before the deletion, so the cursor can stay at the same height.
            // It is capped at the last row left: 4 with three rows remaining becomes 2.
            const int at = int(controller->rows().indexOf(row));
            bm.deleteCartGoodsFromAutoId(autoId);
            footerProvider.refresh();
            // The whole line left the bill: every row of it leaves the grid.
            QList<MosraRowPtr> gone;
            for (const MosraRowPtr &r : controller->rows())
                if (intOf(*r, "auto_id") == autoId)
                    gone.append(r);
            controller->deleteRow(gone);
            refreshGridColumnHide(controller);
            const QList<MosraRowPtr> now = controller->rows();
            if (!now.isEmpty())
                controller->setFocusCell(kFormGridDelField, now.value(std::min(at, int(now.size()) - 1)));
            sm->setKeepFocus(true);
        }
        return false; // the grid's own Enter would move the cursor off the delete cell
    }
    if (event.event.key == Qt::Key_Insert && row) {
        (void)onSelectSn(controller, row, expand);
        return true;
    }
    // Down moves from the cell into the result list. Editing ends first, and the key is held back
    // so that the grid's cursor does not move as well.
    if (event.isDown() && overlay_) {
        sm->setEditing(false);
        overlay_->focusFirst();
        return false;
    }
    // Both keys close the list. Up stops there, so the cursor keeps its cell, while Esc also
    // reaches the grid.
    if ((event.isUp() || event.isEsc()) && overlay_) {
        selectGoodsList_.clear();
        closeOverlay();
        return event.isEsc();
    }
    // While a cell is being edited, Delete belongs to the text and must not offer to remove the
    // row.
    if (event.isDelete() && row && sm->currentCell() && !sm->isEditing()) {
        const QString field = column ? column->field : QString();
        QPointer<GoodsBillForm> self(this);
        // The lambda captures nothing on purpose: parameters are copied into the coroutine's
        // frame, whereas captures would vanish with the lambda when this function returns, before
        // the question is answered.
        auto ask = [](QPointer<GoodsBillForm> form, FormGridController *c, MosraRowPtr r, QString f) -> QCoro::Task<> {
            const bool yes = co_await UiService::confirm(QStringLiteral("确认删除当前行？"));
            if (!form || !yes)
                co_return;
            // Looked up only after the answer, as the rows may have changed meanwhile; -1 then
            // leaves the cursor alone.
            const int at = int(c->rows().indexOf(r));
            form->deleteBillRow(c, r);
            const QList<MosraRowPtr> now = c->rows();
            if (at >= 0 && !now.isEmpty())
                c->setFocusCell(f, now.value(std::min(at, int(now.size()) - 1)));
        };
        (void)ask(self, controller, row, field);
        return true;
    }
    return true;
}

// ---- Deleting rows

void GoodsBillForm::deleteBillRow(FormGridController *controller, const MosraRowPtr &row) {
    // The entry row always stays, and a bill that is not editable or has a status other than 0 is
    // left untouched.
    if (!controller || !row || isEmptyRow(*row) || !bm.editable || bm.status != 0)
        return;
    MosraGridStateManager *sm = controller->stateManager();
    const QVariant batchId = valueOf(*row, QStringLiteral("batch_id"));
    // The data goes before the grid row. A row with a batch id removes just that batch from its
    // SKU, a row without one the whole SKU; Enter on the delete cell, by contrast, removes the
    // entire line.
    if (GoodsSku *sku = bm.findSkuFromId(intOf(*row, "auto_id"), intOf(*row, "sku_auto_id"))) {
        if (batchId.isNull())
            sku->goods->deleteSku(sku);
        else
            sku->delBatch(batchId.toInt());
    }
    // Row index and column are noted while the row still exists, since the cursor has to be set
    // anew afterwards.
    const int at = int(controller->rows().indexOf(row));
    const QString field = sm && sm->currentColumn() ? sm->currentColumn()->field : QString();
    controller->deleteRow({row});
    bm.refreshTotal();
    footerProvider.refresh();
    refreshGridColumnHide(controller);
    // rows of the same SKU show its figures after a batch left
    const int autoId = intOf(*row, "auto_id");
    // If no line with this id is left in the bill, the loop finds nothing to update.
    for (const auto &line : bm.cartGoodsList)
        if (line->autoId == autoId)
            updateCartGoodsRow(controller, *line);
    const QList<MosraRowPtr> now = controller->rows();
    if (!field.isEmpty() && at >= 0 && !now.isEmpty())
        controller->setFocusCell(field, now.value(std::min(at, int(now.size()) - 1)));
}

// ---- Double clicks

void GoodsBillForm::onRowDoubleTap(const MosraRowPtr &row, const MosraColumnPtr &column, bool expand) {
    if (!row || !column || isEmptyRow(*row))
        return;
    const QString &field = column->field;
    FormGridController *controller = controllerOf(expand);
    // The counts come from the row's own cells, so the rule is the same one that decided when the
    // goods were added.
    const bool skus = manySkus(intOf(*row, "spec_count"), intOf(*row, "color_count"), intOf(*row, "size_count"));
    const bool skuColumn = field == QLatin1String("spec_name") || field == QLatin1String("color_name") ||
                           field == QLatin1String("size_name");
    // In this grid a double click does nothing but reopen the SKU selection, and only from the
    // spec, colour or size column.
    if (expand) {
        if (skus && skuColumn)
            (void)selectGoodsSku(controller, row, intOf(*row, "id"), true);
        return;
    }
    // Without a warehouse there is no stock to query, so the click falls through to the checks
    // below.
    if (field == QLatin1String("stock_qty") && intOf(*row, "whse_id") != 0) {
        auto t = StockQueryInfoForm::open(intOf(*row, "id"), intOf(*row, "whse_id"));
        Q_UNUSED(t);
        return;
    }
    const bool batchColumn = field == QLatin1String("batch_code") || field == QLatin1String("prod_date") ||
                             field == QLatin1String("exp_date");
    // Both the goods' batch flag and a batch column are needed; a double click elsewhere in such a
    // row can still open the SKU selection.
    if (valueOf(*row, QStringLiteral("batch_state")).toBool() && batchColumn) {
        (void)onSelectBatch(controller, row);
        return;
    }
    if (valueOf(*row, QStringLiteral("sn_state")).toBool() && field == QLatin1String("sku_sn_list")) {
        (void)onSelectSn(controller, row, false);
        return;
    }
    // Here code and name open the SKU selection too, beyond the three SKU columns.
    if (skus && (skuColumn || isCodeOrName(field)))
        (void)selectGoodsSku(controller, row, intOf(*row, "id"), false);
}
