#include "forms/bill/bill_list_form.h"

#include "model/bill_list_model.h"
#include "pages/bill/list/bill_batch_merge_page.h"
#include "pages/bill/list/bill_list_filter_page.h"
#include "util/bill_list_theme.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/state_page/frame_parts.h"
#include "util/id_set.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/search_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/helper/mosra_slices.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_glyphs.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/layout/wrap_layout.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>
#include <cmath>

namespace bill_list_form {
namespace {

using Json = nlohmann::ordered_json;

const QList<int> kTradeTypes{4, 5, 6, 1, 2, 3};

int intOfRow(const MosraRow &row, const char *field) {
    const MosraCell *c = row.cell(QLatin1String(field));
    return c && !c->value().isNull() ? c->value().toInt() : 0;
}
double numOfRow(const MosraRow &row, const char *field) {
    const MosraCell *c = row.cell(QLatin1String(field));
    return c && !c->value().isNull() ? c->value().toDouble() : 0.0;
}
QString textOfRow(const MosraRow &row, const char *field) {
    const MosraCell *c = row.cell(QLatin1String(field));
    return c && !c->value().isNull() ? c->value().toString() : QString();
}

QString typeNameOf(int typeId) {
    const auto it = Firm::billConfigList.constFind(typeId);
    return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
}

int decimals(bool qty) {
    if (!Firm::config)
        return 2;
    const auto &places = qty ? Firm::config->decimalQty : Firm::config->decimalTotal;
    return places.isSet() ? *places : 2;
}

MosraColumnPtr textCol(const char *field, const char *title, double width) {
    return MosraColumn::make({.title = QString::fromUtf8(title), .field = QLatin1String(field), .width = width});
}

MosraColumnPtr numberCol(const char *field, const char *title, bool qty) {
    auto c = MosraColumn::make({.title = QString::fromUtf8(title),
                                .field = QLatin1String(field),
                                .type = MosraColumnType::decimal({.decimalPoint = decimals(qty), .emptyZero = true}),
                                .width = 80,
                                .textAlign = MosraColumnTextAlign::right});
    c->showTotal = true;
    return c;
}

// A figure that only the goods trade bills carry; 0 for the other types.
std::function<QVariant(const MosraCell &)> tradeOnly(std::function<double(const MosraRow &)> value) {
    return [value = std::move(value)](const MosraCell &cell) -> QVariant {
        const MosraRow &row = cell.row();
        return kTradeTypes.contains(intOfRow(row, "type_id")) ? QVariant(value(row)) : QVariant(0.0);
    };
}

QVariant minuteText(const MosraCell &cell) {
    const QString text = cell.value().isNull() ? QString() : cell.value().toString();
    return readTimeStr(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

void paintStatus(QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
    if (!ctx.cell || ctx.cell->value().isNull())
        return;
    const int status = ctx.cell->value().toInt();
    QString text;
    QColor color;
    switch (status) {
    case 0:
        text = QStringLiteral("草稿");
        color = BillListColor::green();
        break;
    case 1:
        text = QStringLiteral("已下单");
        color = RGB::primary;
        break;
    case 2:
        text = QStringLiteral("已发货");
        color = BillListColor::orange();
        break;
    default:
        return;
    }
    QFont f = p.font();
    setFontPx(f, 13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    p.drawText(box, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), text);
}

BillTypeIdList asTypeList(const QList<int> &types) {
    BillTypeIdList out;
    for (int t : types)
        out << t;
    return out;
}

} // namespace

// An id cell holds an int: read without QVariant's conversion call.
int idOfCell(const MosraCell &id) {
    const QVariant &v = id.value();
    return v.metaType() == QMetaType::fromType<int>() ? *static_cast<const int *>(v.constData()) : v.toInt();
}

// Writes the status into the rows at the bills' positions, each checked to be
// its bill's row; false at the first that is not (the rows then left half
// stamped, for the caller to finish). Only those rows are touched: the memory
// is asked for a row's head and id cell far ahead and for its status cell
// nearer, so that the waits of many rows overlap.
bool stampAt(const MosraRowPtr *rows, const std::vector<StampedBill> &bills, int status) {
    MosraFieldLookup idCell(QStringLiteral("id"));
    MosraFieldLookup statusCell(QStringLiteral("status"));
    constexpr size_t kAhead = 32;
    constexpr size_t kWriteAhead = 8;
    const size_t count = bills.size();
    for (size_t k = 0; k < count; ++k) {
        // rows of one field list keep their cells at the same places: both
        // cells of a row far ahead are asked for with its head; nearer, the
        // status cell for writing
        if (k + kAhead < count) {
            const MosraRow *ahead = rows[bills[k + kAhead].at].get();
            MosraRow::prefetchHead(ahead, std::max(idCell.index(), 0));
            MosraRow::prefetchHead(ahead, std::max(statusCell.index(), 0));
        }
        if (k + kWriteAhead < count) {
            MosraRow &near = *rows[bills[k + kWriteAhead].at];
            __builtin_prefetch(&near, 1);
            if (const MosraCell *cell = statusCell(near)) {
                __builtin_prefetch(cell, 1);
                __builtin_prefetch(reinterpret_cast<const char *>(cell) + sizeof(MosraCell) - 1, 1);
            }
        }
        MosraRow &row = *rows[bills[k].at];
        const MosraCell *id = idCell(row);
        if (!id || idOfCell(*id) != bills[k].id)
            return false;
        if (MosraCell *cell = statusCell(row))
            cell->replaceValue(status); // no cached text of the old status stays
    }
    return true;
}

// Writes the status into the rows in [begin, end) whose id is done. A row and
// its cells are one block, the rows scattered over the heap: the memory is
// asked for a row's head and id cell far ahead; some rows ahead the id is read
// and, for a row to stamp, its status cell asked for, so that the reads of
// many rows overlap instead of waiting one after another. Touches only the
// rows in [begin, end) and their cells (a cell's new value drops only what its
// own row keeps), so pieces of a list may run on threads of their own.
void stampSlice(const MosraRowPtr *rows, qsizetype begin, qsizetype end, const IdSet &done, int status) {
    // the rows share their field names: each field is looked up once, not per row
    MosraFieldLookup idCell(QStringLiteral("id"));
    MosraFieldLookup statusCell(QStringLiteral("status"));
    const auto isDone = [&](const MosraCell &id) { return done.contains(idOfCell(id)); };
    constexpr qsizetype kRowsAhead = 48;
    constexpr qsizetype kStatusAhead = 12;
    constexpr qsizetype kRing = 16; // more than kStatusAhead: a slot is read before it is written again
    MosraCell *toStamp[kRing] = {};
    const auto decide = [&](qsizetype j) -> MosraCell * {
        MosraRow &row = *rows[j];
        const MosraCell *id = idCell(row);
        if (!id || !isDone(*id))
            return nullptr;
        MosraCell *cell = statusCell(row);
        if (cell) { // a cell may lie across two lines: both are written
            __builtin_prefetch(cell, 1);
            __builtin_prefetch(reinterpret_cast<const char *>(cell) + sizeof(MosraCell) - 1, 1);
        }
        return cell;
    };
    for (qsizetype j = begin; j < std::min(begin + kStatusAhead, end); ++j)
        toStamp[j % kRing] = decide(j);
    for (qsizetype i = begin; i < end; ++i) {
        if (i + kRowsAhead < end)
            MosraRow::prefetchHead(rows[i + kRowsAhead].get(), std::max(idCell.index(), 0));
        if (i + kStatusAhead < end)
            toStamp[(i + kStatusAhead) % kRing] = decide(i + kStatusAhead);
        if (MosraCell *cell = toStamp[i % kRing])
            cell->replaceValue(status); // no cached text of the old status stays
    }
}

} // namespace bill_list_form

BillListForm::BillListForm(BillListFormArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), model_(new BillListModel(this)), gridCtrl_(new FormGridController(this)) {
    using namespace bill_list_form;
    BillListDrawerData &d = model_->drawerData;
    if (args_.shopId) {
        ShopListData shop;
        shop.id = *args_.shopId;
        d.shop = shop;
    }
    if (args_.date) {
        d.minDate = QDateTime(*args_.date, QTime(0, 0, 0));
        d.maxDate = QDateTime(*args_.date, QTime(23, 59, 59));
    } else {
        if (args_.firstDay)
            d.minDate = QDateTime(*args_.firstDay, QTime(0, 0, 0));
        if (args_.lastDay)
            d.maxDate = QDateTime(*args_.lastDay, QTime(23, 59, 59));
    }
    if (args_.goodsId)
        d.goods = PubSelectItem(*args_.goodsId, QString());
    const auto onlyId = [](auto record, int id) {
        record.id = id;
        return record;
    };
    if (args_.tpId)
        d.tp = onlyId(TpData{}, *args_.tpId);
    if (args_.whseId)
        d.whse = onlyId(WhseData{}, *args_.whseId);
    if (args_.whseExId)
        d.whseEx = onlyId(WhseData{}, *args_.whseExId);
    if (args_.ownerId)
        d.owner = onlyId(OwnerData{}, *args_.ownerId);
    // A copy: the filter may change the list's types, the form keeps its own.
    if (args_.typeIdList)
        d.typeIdList = asTypeList(*args_.typeIdList);

    // the look's ground, not the application palette's: the title is in the look's text colour
    fillBackground(this, ThemeColor::scaffoldBackground());
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 0);
    root->setSpacing(8);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(textView(QStringLiteral("单据中心"), TST::headline()));
    titles->addWidget(textView(QStringLiteral("用于管理你所有的业务单据，双击或enter打开单据，拖拽滚动，右键更多功能..."),
                               {.fontSize = 12, .color = ThemeColor::hint()}));
    head->addLayout(titles, 1);
    QPointer<BillListForm> self(this);
    search_ = new SearchEditor({.onSearch =
                                    [self](const QString &text) {
                                        if (!self)
                                            return;
                                        self->model_->q = text;
                                        self->reload();
                                    },
                                .width = 280,
                                .hint = QStringLiteral("输入单号，货品，客户电话等查找")});
    head->addWidget(search_);
    filter_ = new ExButton({.text = QStringLiteral("筛选"),
                            .textStyle = {.fontSize = 13.6, .color = RGB::primary},
                            .borderColor = RGB::primary,
                            .onPressed =
                                [self] {
                                    if (self)
                                        self->openFilter();
                                },
                            .width = 70,
                            .height = 40});
    head->addWidget(filter_);
    tabCols_ = buildColumns();
    head->addWidget(new PrintReportButton({.controller = gridCtrl_, .title = QStringLiteral("单据打印")}));
    if (args_.typeIdList && args_.typeIdList->size() == 1 && args_.typeIdList->first() != 12) {
        add_ = new AddBaseButton([self] {
            if (self)
                self->addBill();
        });
        head->addWidget(add_);
    }
    root->addLayout(head);

    grid_ = new FormGrid(
        {.columns = tabCols_,
         .mode = MosraGridMode::select,
         .controller = gridCtrl_,
         .loadData = [self](int page, int pageSize) -> QCoro::Task<QList<FormRecord>> {
             if (!self)
                 co_return QList<FormRecord>();
             co_return co_await self->loadPage(page, pageSize);
         },
         .pageSize = 100,
         .actions = {ActionColumn::number, ActionColumn::modify, ActionColumn::del, ActionColumn::check},
         .showSum = true,
         .saveConfigKey = QString::fromLatin1(kLayoutKey),
         .rowMenuBuilder = [self](const MosraRowPtr &row) { return self ? self->rowMenu(row) : QList<QWidget *>(); },
         .onRowChecked =
             [self](const MosraGridOnRowCheckedEvent &e) {
                 if (self)
                     self->onRowChecked(e);
             },
         .onRowDoubleTap =
             [self](const MosraRowPtr &row, int, const MosraColumnPtr &) {
                 if (self)
                     self->openRow(row);
             },
         .onDelete =
             [self](const MosraRowPtr &row) {
                 if (self)
                     self->deleteDraft(row, false);
             },
         // Every reload from the first page starts the loaded bills afresh (the grid's "刷新数据" too).
         .onRefresh =
             [self] {
                 if (self)
                     self->model_->clearBills();
             },
         .onRefreshed =
             [self] {
                 if (self)
                     self->model_->setSelect({.select = false});
             }},
        this);
    root->addWidget(grid_, 1);
}

BillListForm::~BillListForm() = default;

FormGridColumns BillListForm::buildColumns() const {
    using namespace bill_list_form;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    auto type = textCol("type_id", "类型", 85);
    type->formatter = [](const MosraCell &c) -> QVariant { return typeNameOf(c.value().toInt()); };
    auto status = textCol("status", "业务状态", 70);
    status->cellPainter = paintStatus;
    status->formatter = [](const MosraCell &c) -> QVariant {
        const int s = c.value().isNull() ? -1 : c.value().toInt();
        return s == 0 ? QStringLiteral("草稿") : s == 1 ? QStringLiteral("已下单") : s == 2 ? QStringLiteral("已发货") : QString();
    };
    auto settle = textCol("settle", "结算状态", 65);
    settle->formatter = [](const MosraCell &c) -> QVariant {
        const int s = c.value().isNull() ? -1 : c.value().toInt();
        return s == 1 ? QStringLiteral("部分付款") : s == 2 ? QStringLiteral("已结清") : QString();
    };
    auto preference = numberCol("preference_total", "优惠", false);
    preference->formatter = tradeOnly([](const MosraRow &r) { return numOfRow(r, "total") - numOfRow(r, "cart_total"); });
    auto cartTotal = numberCol("cart_total", "折后金额", false);
    cartTotal->formatter = tradeOnly([](const MosraRow &r) { return numOfRow(r, "cart_total"); });
    auto finalTotal = numberCol("final_total", "成交金额", false);
    finalTotal->formatter = tradeOnly([](const MosraRow &r) { return numOfRow(r, "final_total"); });
    auto source = textCol("source", "来源", 80);
    source->formatter = [](const MosraCell &c) -> QVariant {
        const int s = c.value().isNull() ? -1 : c.value().toInt();
        return s == 1 ? QStringLiteral("线下") : s == 2 ? QStringLiteral("微商") : QString();
    };
    auto created = textCol("create_time", "创建时间", 130);
    auto ordered = textCol("account_time", "下单时间", 140);
    auto sent = textCol("send_time", "发货时间", 140);
    for (auto *c : {created.get(), ordered.get(), sent.get()})
        c->formatter = minuteText;
    *cols << type << textCol("code", "编号", 136) << textCol("date", "业务日期", 100) << status << settle
          << textCol("tp_name", "往来单位", 160) << textCol("whse_name", "仓库", 100) << textCol("owner_name", "业务员", 80)
          << numberCol("qty", "数量", true) << numberCol("total", "金额", false) << preference << cartTotal
          << numberCol("expenses_money", "费用", false) << finalTotal << numberCol("cash_money", "收付款", false)
          << textCol("shop_name", "店铺", 120) << textCol("whse_ex_name", "扩展仓库", 120) << textCol("comment", "备注", 120)
          << textCol("summary", "摘要", 180) << textCol("maker_name", "制单人", 80) << source << created << ordered << sent;
    FormGrid::fitTitles(*cols, font());
    return cols;
}

void BillListForm::sumOneTypeOnly() {
    // Sales, receipts and expenses in one figure mean nothing: the figures are
    // summed while every bill shown is of one type.
    QSet<int> types;
    for (const BillBrief &b : model_->briefs())
        types.insert(b.has(BillBrief::kHasType) ? b.typeId : 0);
    const bool adds = types.size() <= 1;
    for (const MosraColumnPtr &c : *tabCols_)
        if (c->type->kind() == MosraColumnTypeKind::decimal)
            c->showTotal = adds;
}

QCoro::Task<QList<FormRecord>> BillListForm::loadPage(int page, int pageSize) {
    QPointer<BillListForm> self(this);
    BillListPageArgs pageArgs{.settle = args_.billSettle, .source = args_.billSource, .status = args_.billStatus};
    const QList<BillListData> rows = co_await model_->loadBillListPage(page, pageSize, std::move(pageArgs));
    QList<FormRecord> records;
    if (!self)
        co_return records;
    model_->appendBills(rows);
    sumOneTypeOnly();
    records.reserve(rows.size());
    for (const BillListData &row : rows)
        records << row.toJson();
    co_return records;
}

void BillListForm::reload() {
    model_->clearBills();
    gridCtrl_->buildGridData(true);
}

QList<BillListItem> BillListForm::navigationList() const {
    QList<BillListItem> list;
    for (const MosraRowPtr &row : gridCtrl_->rows())
        list << BillListItem{bill_list_form::intOfRow(*row, "id"), bill_list_form::intOfRow(*row, "type_id")};
    return list;
}

QList<int> BillListForm::newBillTypes() {
    QList<int> types;
    for (auto it = Firm::billConfigList.constBegin(); it != Firm::billConfigList.constEnd(); ++it)
        if (!QList<int>{3, 6, 12, 17}.contains(it.key()))
            types << it.key();
    return types;
}

void BillListForm::openRow(const MosraRowPtr &row) {
    if (!row)
        return;
    const int billId = bill_list_form::intOfRow(*row, "id");
    const int typeId = bill_list_form::intOfRow(*row, "type_id");
    QPointer<BillListForm> self(this);
    GoBillArgs go{.billId = billId,
                  .nextBillList = navigationList(),
                  .onSavedBill =
                      [self, row, billId](int code) {
                          if (self)
                              self->onSaved(row, billId, code);
                      }};
    FormRoutes::goBillForm(typeId, std::move(go));
}

void BillListForm::onSaved(MosraRowPtr row, int billId, int code) {
    if (code == 2) {
        removeRow(row, true);
        return;
    }
    refreshBillRow(std::move(row), billId);
}

QCoro::Task<> BillListForm::refreshBillRow(MosraRowPtr row, int billId) {
    QPointer<BillListForm> self(this);
    BillListPageArgs one{.billId = billId, .settle = args_.billSettle, .source = args_.billSource, .status = args_.billStatus};
    const QList<BillListData> found = co_await model_->loadBillListPage(1, 1, std::move(one));
    // A bill that left the tabs and filters keeps its row as it was.
    if (!self || found.size() != 1 || !gridCtrl_->rows().contains(row))
        co_return;
    if (const Opt<int> id = found.first().id)
        model_->updateBill(*id, [&found](BillListData &bill) { bill = found.first(); });
    FormRecord record = found.first().toJson();
    record.erase("isSelected");
    gridCtrl_->updateRow(record, row);
    if (gridCtrl_->stateManager())
        gridCtrl_->stateManager()->notifyListeners();
}

QCoro::Task<> BillListForm::addBill() {
    if (!args_.typeIdList || args_.typeIdList->size() != 1)
        co_return;
    QPointer<BillListForm> self(this);
    int typeId = args_.typeIdList->first();
    if (typeId == 0) {
        auto *box = new QWidget;
        auto *wrap = new WrapLayout(10, 10, box);
        wrap->setContentsMargins(10, 10, 10, 10);
        for (int type : newBillTypes()) {
            auto *b = new ExButton({.text = bill_list_form::typeNameOf(type),
                                    .textStyle = {.fontSize = 13.6, .color = ThemeColor::text()},
                                    .borderColor = ThemeColor::outline(),
                                    .onPressed = [] {}, // reacts; the real handler needs the button
                                    .width = 100,
                                    .height = 40});
            b->setOnPressed([b, type] { ModalRoute::closeOwn(b, type); });
            wrap->addWidget(b);
        }
        ScaffoldDialogArgs frame{.height = 260, .title = QStringLiteral("选择新增的单据类型"), .width = 610};
        auto choosing = showScaffoldDialog<int>(box, std::move(frame));
        const std::optional<int> chosen = co_await choosing;
        if (!self || !chosen)
            co_return;
        typeId = *chosen;
    }
    GoBillArgs go{.nextBillList = navigationList(), .onSavedBill = [self](int) {
                      if (self)
                          self->reload();
                  }};
    auto opening = FormRoutes::goBillForm(typeId, std::move(go));
    co_await opening;
}

void BillListForm::onRowChecked(const MosraGridOnRowCheckedEvent &event) {
    if (event.isAll || !event.row) {
        model_->setSelect({.select = event.isChecked});
        return;
    }
    const int id = bill_list_form::intOfRow(*event.row, "id");
    // Under select-all too: an untick ends it, so the batch leaves that bill out.
    if (const qsizetype i = model_->indexOfBill(id); i >= 0)
        model_->setSelect({.index = int(i), .select = event.isChecked});
}

void BillListForm::removeRow(const MosraRowPtr &row, bool renumber) {
    const int id = bill_list_form::intOfRow(*row, "id");
    model_->removeBill(id);
    if (!gridCtrl_->rows().contains(row))
        return;
    if (renumber) {
        gridCtrl_->deleteRow({row});
    } else if (MosraGridStateManager *sm = gridCtrl_->stateManager()) {
        sm->removeRows({row});
        sm->notifyListeners();
    }
    model_->selectCount = model_->selectAll ? model_->selectCount : model_->selectedCount();
}

QCoro::Task<> BillListForm::deleteDraft(MosraRowPtr row, bool fromMenu) {
    using namespace bill_list_form;
    if (!row)
        co_return;
    QPointer<BillListForm> self(this);
    const QString name = typeNameOf(intOfRow(*row, "type_id"));
    const QString code = textOfRow(*row, "code");
    if (intOfRow(*row, "status") >= 1) {
        const QString text = fromMenu ? name + QStringLiteral("：") + code
                                            + QStringLiteral("已下单或入账，不能直接删除，需要先改为草稿再删除。\n为了谨慎起见，请打开单据进行确认，然后在底部功能按钮找到【改为草稿】进行处理后再删除。")
                                      : name + QStringLiteral("：") + code
                                            + QStringLiteral(" 已下单或入账，不能直接删除，如需强制删除，请打开单据进行确认，然后在底部功能按钮找到【改为草稿】后再删除。");
        TipsArgs tips{.content = text, .title = QStringLiteral("警告")};
        auto showing = showTipsDialog(std::move(tips));
        co_await showing;
        co_return;
    }
    const QString question = name + QStringLiteral("：") + code + (fromMenu ? QStringLiteral("\n") : QStringLiteral(" \n"))
                             + textOfRow(*row, "summary") + QStringLiteral("\n\n警告！单据删除后将不可恢复\n确认删除吗？");
    auto asking = showConfirmDialog(question);
    if (!co_await asking || !self)
        co_return;
    auto deleting = BillListModel::deleteBill(intOfRow(*row, "id"));
    // A refused delete keeps its row.
    if (!co_await deleting || !self)
        co_return;
    removeRow(row, fromMenu);
}

QCoro::Task<> BillListForm::batchProcess(int dstStatus) {
    QPointer<BillListForm> self(this);
    const QString action = dstStatus == 1 ? QStringLiteral("批量下单") : QStringLiteral("批量发货");
    auto asking = showConfirmDialog(QStringLiteral("你选择了%1张单据，确认进行【%2】吗?").arg(model_->selectCount).arg(action));
    if (!co_await asking || !self)
        co_return;
    auto processing = model_->batchProcessBill(dstStatus);
    const QList<int> ids = co_await processing;
    if (!self || ids.isEmpty())
        co_return;
    // The reply counts what was done: when it falls short of the ids sent, the rows cannot tell which.
    if (model_->lastBatchDone != ids.size()) {
        reload();
        co_return;
    }
    const std::vector<StampedBill> stamped = model_->stampStatus(ids, dstStatus);
    // every loaded row, not only those a filter or page shows: a hidden row
    // would come back with its old status when the filter is cleared
    if (MosraGridStateManager *sm = gridCtrl_->stateManager())
        stampLoadedRows(sm->refRows().originalRef(), model_->loadedCount(), stamped, ids, dstStatus);
    clearSelection();
}

void BillListForm::stampRows(const QList<MosraRowPtr> &rows, const QList<int> &ids, int status) {
    const IdSet done(ids);
    // Once the rows leave the cache one thread waits on the memory; several
    // threads wait on it together. Up to about 100,000 rows the lines read
    // stay in the cache and threads did not pay.
    constexpr qsizetype kMinRows = 131072;
    constexpr qsizetype kRowsPerPiece = 16384;
    const MosraRowPtr *all = rows.constData();
    mosraForPieces(rows.size(), kMinRows, kRowsPerPiece, [all, &done, status](qsizetype begin, qsizetype end) {
        bill_list_form::stampSlice(all, begin, end, done, status);
    });
}

void BillListForm::stampLoadedRows(const QList<MosraRowPtr> &rows, qsizetype loaded,
                                   const std::vector<StampedBill> &stamped, const QList<int> &ids, int status) {
    // The grid makes its rows from the loaded bills in their order; a sort,
    // a row of its own or a dropped page breaks that, and every row is walked.
    if (rows.size() == loaded && bill_list_form::stampAt(rows.constData(), stamped, status))
        return;
    stampRows(rows, ids, status);
}

void BillListForm::clearSelection() {
    gridCtrl_->clearSelected();
    model_->setSelect({.select = false});
    if (gridCtrl_->stateManager())
        gridCtrl_->stateManager()->notifyListeners();
}

QCoro::Task<> BillListForm::mergeSelected() {
    QPointer<BillListForm> self(this);
    const QList<int> types = model_->selectedTypeIds();
    ScaffoldDialogArgs frame{.height = 400, .width = 520};
    auto choosing = showScaffoldDialog<int>(new BillBatchMergePage(types), std::move(frame));
    const std::optional<int> target = co_await choosing;
    if (!self || !target)
        co_return;
    auto merging = model_->batchMergeBill(model_->selectedIds(), *target);
    co_await merging;
    if (self)
        reload();
}

QList<QWidget *> BillListForm::rowMenu(const MosraRowPtr &row) {
    QPointer<BillListForm> self(this);
    // Closing the menu destroys the pressed entry: each copies what it needs first.
    const auto entry = [self](const QString &text, std::function<void(BillListForm *)> action) {
        return FormGridController::menuEntry(text, [self, action = std::move(action)] {
            const QPointer<BillListForm> form = self;
            const auto run = action;
            if (!form)
                return;
            form->gridCtrl_->menuSheet()->close();
            run(form);
        });
    };
    return {
        entry(QStringLiteral("批量下单"), [](BillListForm *f) { f->batchProcess(1); }),
        entry(QStringLiteral("批量发货"), [](BillListForm *f) { f->batchProcess(2); }),
        entry(QStringLiteral("合并复制"), [](BillListForm *f) { f->mergeSelected(); }),
        entry(QStringLiteral("删除草稿"), [row](BillListForm *f) { f->deleteDraft(row, true); }),
        entry(QStringLiteral("清空选择"), [](BillListForm *f) { f->clearSelection(); }),
    };
}

QCoro::Task<> BillListForm::openFilter() {
    QPointer<BillListForm> self(this);
    auto opening = Routes::inst().to(new BillListFilterPage(model_), {.width = 400});
    const std::any result = co_await opening;
    if (!self || !result.has_value())
        co_return;
    // Clearing the filter (or untagging every type) never lifts the form's own type limit.
    if (args_.typeIdList && model_->drawerData.typeIdList.isEmpty())
        model_->drawerData.typeIdList = bill_list_form::asTypeList(*args_.typeIdList);
    reload();
}
