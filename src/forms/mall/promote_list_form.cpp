/*
 * Runs the promotion list screens from one form class, with the subclasses at the end supplying
 * only a PromoteListTable. The constructor builds the head row and the grid; the grid then fetches
 * its pages through the table's load function, passing the current status_. Row actions and the
 * add button start coroutines that open an editor or ask a question, wait for the answer and then
 * reload the grid or change a single row. The form may be closed during such a wait, so each
 * coroutine holds a QPointer to it and tests that before touching a member again.
 */
#include "forms/mall/promote_list_form.h"

#include "entity/mall/coupon_list_entity.h"
#include "entity/mall/limit_info_entity.h"
#include "entity/mall/reach_info_entity.h"
#include "entity/mall/share_list_entity.h"
#include "entity/mall/special_info_entity.h"
#include "forms/base/base_list_head.h"
#include "forms/form_stand_ins.h"
#include "model/mall_model.h"
#include "pages/base/goods/goods_share_page.h"
#include "pages/mall/promote/coupon_info_page.h"
#include "util/theme.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace promote_list_form {
namespace {

// A list call's records as rows, each its record's own map.
template <class T>
QCoro::Task<QList<FormRecord>> rowsOf(QCoro::Task<QList<T>> loading) {
    // The task is a by-value parameter, so it lives in this coroutine's frame for the whole wait
    // and the load functions can pass a temporary.
    const QList<T> list = co_await std::move(loading);
    QList<FormRecord> rows;
    rows.reserve(list.size());
    for (const T &record : list)
        rows.append(record.toJson());
    co_return rows;
}

std::optional<qint64> rowId(const MosraRow &row) {
    const FormRecord map = gridRowMap(row);
    const auto it = map.find("id");
    // Only a JSON integer counts: {"id": 12} gives 12, while a missing id, a null or the text "12"
    // gives no id. Callers pass that empty result on to the editor or the delete call as it is.
    if (it == map.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

} // namespace
} // namespace promote_list_form

// The position of a label is the status number itself: 0 expired, 1 valid, 2 all. The chosen index
// goes unchanged through chooseStatus() into the load call, so reordering the labels would change
// what is asked for. status_ starts at 2, so the list opens on "全部".
const QStringList &PromoteListForm::statusLabels() {
    static const QStringList labels{QStringLiteral("已过期"), QStringLiteral("有效券"), QStringLiteral("全部")};
    return labels;
}

// The initialisers run in the order the members are declared: table_ must stay ahead of tabCols_,
// which calls table_.columns(). That function must be set, as calling an empty std::function
// throws.
PromoteListForm::PromoteListForm(PromoteListTable table, QWidget *parent)
    : QWidget(parent), table_(std::move(table)), tabCols_(table_.columns()), gridCtrl_(new FormGridController(this)) {
    QPointer<PromoteListForm> self(this);
    auto *column = baseListColumn(this);
    QHBoxLayout *head = baseListHead(table_.title, table_.subtitle);
    // Without the filter statusList_ stays null and status_ keeps its starting 2.
    if (table_.statusFilter) {
        statusList_ = new CheckBoxList({.items = statusLabels(),
                                        .selectIndex = status_,
                                        .onChanged =
                                            [self](const QList<int> &chosen) {
                                                // An empty choice is ignored, because first() needs
                                                // at least one element; the earlier status then
                                                // stays in force.
                                                if (self && !chosen.isEmpty())
                                                    self->chooseStatus(chosen.first());
                                            },
                                        .textStyle = TST::body(),
                                        .title = textView(QStringLiteral("类型："), TST::body()),
                                        .titleWidth = 50});
        statusList_->setObjectName(QStringLiteral("statusList"));
        head->addWidget(statusList_);
        head->addSpacing(30);
    }
    // The button can take the controller before there is a grid, since the controller is made in
    // the initialiser list. Both must get the same one for the print to follow this grid.
    head->addWidget(new PrintReportButton({.controller = gridCtrl_, .title = table_.printTitle}));
    if (table_.addButton) {
        head->addSpacing(10);
        // The click handler cannot wait, so the task is dropped; the coroutine runs on by itself
        // and guards its own use of the form.
        add_ = new AddBaseButton([self] {
            if (self)
                (void)self->addRecord();
        });
        head->addWidget(add_);
    }
    column->addLayout(head);

    // The load function reads status_ afresh at each call, so a new filter takes effect with the
    // next load without rebuilding the grid.
    FormGridArgs args{.columns = tabCols_,
                      .mode = MosraGridMode::select,
                      .controller = gridCtrl_,
                      // the controller is the form's child: the form outlives its loads' start
                      .loadData = [this](int page, int pageSize) { return table_.load(page, pageSize, status_); },
                      .pageSize = 50,
                      .actions = table_.actions,
                      .saveConfigKey = table_.layoutKey};
    // Has to come before args is moved into the grid; afterwards the change would reach only a
    // moved-from object.
    setRowActions(args, this, &PromoteListForm::modifyRow, &PromoteListForm::deleteRow);
    grid_ = new FormGrid(std::move(args), this);
    column->addWidget(grid_, 1);
}

void PromoteListForm::chooseStatus(int index) {
    // Stored before the reload starts, because the load function reads status_ during it.
    status_ = index;
    (void)gridCtrl_->buildGridData(true);
}

QList<int> PromoteListForm::shareGoodsIds(const ShareListData &share) {
    QList<int> ids;
    // "12,-,0,7" gives 12 and 7: "-" fails to convert and 0 is not positive. A missing or empty
    // text splits into one empty part, which fails too, so the result is an empty list. Order and
    // duplicates are kept.
    for (const QString &part : share.ids.value_or(QString()).split(u',')) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && id > 0)
            ids.append(id);
    }
    return ids;
}

std::optional<FormRecord> PromoteListForm::savedRecord(const std::any &result) {
    // The pointer form of any_cast gives null on another type instead of throwing, so the types
    // can be tried in turn. An editor closed without a result leaves an empty std::any, which
    // matches none and ends as nullopt; callers take that as not saved.
    if (const auto *map = std::any_cast<FormRecord>(&result); map && map->is_object())
        return *map;
    if (const auto *r = std::any_cast<LimitInfoData>(&result))
        return r->toJson();
    if (const auto *r = std::any_cast<ReachInfoData>(&result))
        return r->toJson();
    if (const auto *r = std::any_cast<SpecialInfoData>(&result))
        return r->toJson();
    return std::nullopt;
}

QCoro::Task<> PromoteListForm::modifyRow(MosraRowPtr row) {
    if (!row)
        co_return;
    QPointer<PromoteListForm> self(this);
    switch (table_.editor) {
    case PromoteEditor::coupon: {
        const CouponListData coupon = CouponListData::fromJson(gridRowMap(*row));
        auto editing = FormRoutes::inst().to(new CouponInfoPage(coupon));
        const std::any result = co_await std::move(editing);
        // Null when the page closed with something other than a bool, so only an explicit true
        // leads to a reload.
        const bool *saved = std::any_cast<bool>(&result);
        if (self && saved && *saved) {
            auto reloading = gridCtrl_->buildGridData(true);
            co_await std::move(reloading);
        }
        break;
    }
    case PromoteEditor::scheme: {
        auto editing = FormRoutes::inst().to(FormStandIns::promoteInfoPage(table_.editorName, promote_list_form::rowId(*row)));
        const std::any result = co_await std::move(editing);
        // Must precede any use of gridCtrl_, which is the form's child and is gone with it.
        if (!self)
            co_return;
        // The saved record goes into the row in place, without a new load, so the user keeps the
        // page being viewed. With nothing saved the row stays as it was.
        if (const auto saved = savedRecord(result))
            gridCtrl_->updateRow(*saved, row);
        break;
    }
    case PromoteEditor::share: {
        const ShareListData share = ShareListData::fromJson(gridRowMap(*row));
        GoodsShareArgs args{.idList = shareGoodsIds(share)};
        // A share without an id leaves sceneId at its default.
        if (share.id)
            args.sceneId = int(*share.id);
        args.codeImage = share.codeImage;
        (void)FormRoutes::inst().to(new GoodsSharePage(std::move(args)));
        break;
    }
    }
}

QCoro::Task<> PromoteListForm::addRecord() {
    QPointer<PromoteListForm> self(this);
    if (table_.editor == PromoteEditor::coupon) {
        CouponListData coupon;
        // A new coupon starts with an empty tpList and goods type 0, the value that scopeColumn()
        // shows as "全部" for the same field.
        coupon.tpList = QString();
        coupon.selectGoodsType = 0;
        auto editing = FormRoutes::inst().to(new CouponInfoPage(coupon));
        const std::any result = co_await std::move(editing);
        const bool *saved = std::any_cast<bool>(&result);
        if (self && saved && *saved) {
            auto reloading = gridCtrl_->buildGridData(true);
            co_await std::move(reloading);
        }
        co_return;
    }
    // The share list has no editor for new records; its table hides the add button as well.
    if (table_.editor != PromoteEditor::scheme)
        co_return;
    auto editing = FormRoutes::inst().to(FormStandIns::promoteInfoPage(table_.editorName, std::nullopt));
    const std::any result = co_await std::move(editing);
    // Here savedRecord() only tells whether something was saved. The record itself is not
    // inserted; the reload brings it in at the place the service gives it.
    if (!self || !savedRecord(result))
        co_return;
    auto reloading = gridCtrl_->buildGridData(true);
    co_await std::move(reloading);
    // The reload was another wait, so the form has to be tested once more before the focus is set.
    if (self)
        gridCtrl_->setFocus();
}

QCoro::Task<> PromoteListForm::deleteRow(MosraRowPtr row) {
    // The share table sets no remove function, and calling an empty std::function would throw.
    if (!row || !table_.remove)
        co_return;
    QPointer<PromoteListForm> self(this);
    const FormRecord map = gridRowMap(*row);
    const auto name = map.find("name");
    // A missing name, or one that is not a text, leaves this empty and the question reads
    // "确认删除当前？".
    const QString shown = name != map.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString();
    auto asking = showConfirmDialog(QStringLiteral("确认删除当前") + shown + QStringLiteral("？"));
    // The answer is awaited first and self tested after it; the other way round, a form closed
    // while the dialog was open would go unnoticed.
    if (!co_await std::move(asking) || !self)
        co_return;
    auto deleting = table_.remove(promote_list_form::rowId(*row));
    const bool removed = co_await std::move(deleting);
    // A refused or failed delete leaves the grid untouched, so the row goes only after the call
    // has reported success.
    if (!self || !removed)
        co_return;
    // Coupons are loaded again after a delete, while the other lists just drop the row from the
    // grid without another request.
    if (table_.editor == PromoteEditor::coupon) {
        auto reloading = gridCtrl_->buildGridData(true);
        co_await std::move(reloading);
    } else {
        gridCtrl_->deleteRow({row});
    }
}

namespace {
// Shared by the three scheme lists; the coupon list goes without the number column, and the share
// list has nothing but that.
const QList<ActionColumn> kSchemeActions{ActionColumn::number, ActionColumn::modify, ActionColumn::del};
} // namespace

// The only list with the status filter, and so the only one whose load function passes the status
// on. The designated initialisers must keep the member order of PromoteListTable; members left out
// take their defaults.
CouponListForm::CouponListForm(QWidget *parent)
    : PromoteListForm({.title = QStringLiteral("优惠券管理"),
                       .subtitle = QStringLiteral("用于管理商城用户可以使用的优惠券。"),
                       .printTitle = QStringLiteral("优惠券资料"),
                       .layoutKey = QStringLiteral("coupon_list_form"),
                       .statusFilter = true,
                       .actions = {ActionColumn::modify, ActionColumn::del},
                       .columns = promote_columns::coupon,
                       .load = [](int page, int size, int status) {
                           return promote_list_form::rowsOf(MallModel::getCouponList(page, size, status));
                       },
                       .remove = [](std::optional<qint64> id) { return MallModel::deleteCoupon(id); },
                       .editor = PromoteEditor::coupon},
                      parent) {
    setObjectName(QStringLiteral("CouponListForm"));
}

// Sets no editor, so the default PromoteEditor::scheme applies and editorName decides which screen
// opens. The load function takes the status but ignores it.
LimitListForm::LimitListForm(QWidget *parent)
    : PromoteListForm({.title = QStringLiteral("限时折扣管理"),
                       .subtitle = QStringLiteral("用于设置微信小程序商城中的限时折扣活动"),
                       .printTitle = QStringLiteral("限时折扣方案"),
                       .layoutKey = QStringLiteral("limit_list_form"),
                       .actions = kSchemeActions,
                       .columns = promote_columns::limit,
                       .load = [](int page, int size, int) {
                           return promote_list_form::rowsOf(MallModel::getLimitList(page, size));
                       },
                       .remove = [](std::optional<qint64> id) { return MallModel::deleteLimit(id); },
                       .editorName = QStringLiteral("LimitInfoPage")},
                      parent) {
    setObjectName(QStringLiteral("LimitListForm"));
}

// Works as a scheme list like LimitListForm, with its own columns, calls and editor name.
ReachListForm::ReachListForm(QWidget *parent)
    : PromoteListForm({.title = QStringLiteral("满额促销"),
                       .subtitle = QStringLiteral("用于设置微信小程序商城中的满额促销活动"),
                       .printTitle = QStringLiteral("满额促销方案"),
                       .layoutKey = QStringLiteral("reach_list_form"),
                       .actions = kSchemeActions,
                       .columns = promote_columns::reach,
                       .load = [](int page, int size, int) {
                           return promote_list_form::rowsOf(MallModel::getReachList(page, size));
                       },
                       .remove = [](std::optional<qint64> id) { return MallModel::deleteReach(id); },
                       .editorName = QStringLiteral("ReachInfoPage")},
                      parent) {
    setObjectName(QStringLiteral("ReachListForm"));
}

// Also a scheme list; layoutKey must differ from the other forms' keys, since it names the saved
// grid layout.
SpecialListForm::SpecialListForm(QWidget *parent)
    : PromoteListForm({.title = QStringLiteral("特价促销"),
                       .subtitle = QStringLiteral("用于设置微信小程序商城中的特价促销活动"),
                       .printTitle = QStringLiteral("特价促销方案"),
                       .layoutKey = QStringLiteral("special_list_form"),
                       .actions = kSchemeActions,
                       .columns = promote_columns::special,
                       .load = [](int page, int size, int) {
                           return promote_list_form::rowsOf(MallModel::getSpecialList(page, size));
                       },
                       .remove = [](std::optional<qint64> id) { return MallModel::deleteSpecial(id); },
                       .editorName = QStringLiteral("SpecialInfoPage")},
                      parent) {
    setObjectName(QStringLiteral("SpecialListForm"));
}

// Records here can only be looked at or shared again: with no remove function deleteRow() returns
// at once, and modifyRow() opens the share page without waiting for a result.
ShareListForm::ShareListForm(QWidget *parent)
    : PromoteListForm({.title = QStringLiteral("分享管理"),
                       .subtitle = QStringLiteral("用于管理曾经的分享记录，可再次分享给更多客户"),
                       .printTitle = QStringLiteral("分享历史"),
                       .layoutKey = QStringLiteral("share_list_form"),
                       .addButton = false,
                       .actions = {ActionColumn::number},
                       .columns = promote_columns::share,
                       .load = [](int page, int size, int) {
                           return promote_list_form::rowsOf(MallModel::getShareList(page, size));
                       },
                       .editor = PromoteEditor::share},
                      parent) {
    setObjectName(QStringLiteral("ShareListForm"));
}
