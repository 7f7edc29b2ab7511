/*
 * Shows a combined business report whose rows can be grouped by several dimensions and whose
 * number columns are switched by target. args_ is the shared state: the controls write into it
 * through their handlers, which adjust the visible columns where needed and then reload, and
 * loadPage sends a copy of it. The column list is built once with the columns of all choices in
 * it, so the handlers find columns by field name. Opening a cell turns its field into bill types
 * and leads to the bill list for that row.
 */
#include "forms/report/bill/overall_total_form.h"

#include "forms/report/bill/bill_total_filter_page.h"
#include "forms/report/bill/report_form_parts.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_column_group.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace overall_total_form {
namespace {

// The null test comes first because a null QVariant turns into 0 with toInt and would then be
// looked up as type 0. A type not in billConfigList gives an empty text.
QString billTypeNameOf(const QVariant &value) {
    if (value.isNull())
        return QString();
    const auto it = Firm::billConfigList.constFind(value.toInt());
    return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
}

// Row i belongs to target box i and to switch i in onTargets, so the three orders have to change
// together. Short rows are filled up with null pointers, which onTargets skips. The sale row uses
// all eight places, so a ninth field needs a wider array.
const char *const kOverallTargetFields[6][8] = {
    {"pur_qty", "pur_total", "pur_price", "pur_back_qty", "pur_back_total", "pur_back_price", "pur_round_total"},
    {"sale_qty", "sale_total", "sale_price", "sale_back_qty", "sale_back_total", "sale_back_price", "sale_round_total",
     "sale_profit"},
    {"stock_adjust_qty", "stock_adjust_total"},
    {"stock_trans_qty", "stock_trans_total"},
    {"stock_package_qty", "stock_package_total"},
    {"receipt_total", "pay_total"},
};

} // namespace
} // namespace overall_total_form

using namespace overall_total_form;

OverallTotalForm::OverallTotalForm(QWidget *parent)
    : ReportFrame(QStringLiteral("经营综合统计"),
                  QStringLiteral("对整个经营数据进行综合统计，可右上角筛选时段及某个货品、客户等，可在下部勾选多个维度分组汇总"),
                  parent) {
    // Set before the controls are made, since the date box takes its period from args_. grpDate
    // and showSale agree with the boxes ticked at the start, index 0 of the dimensions and index 1
    // of the targets.
    args_.startTime = report_form::defaultBegin();
    args_.endTime = report_form::defaultEnd();
    args_.grouping.grpDate = true;
    args_.showSale = true;
    column()->setContentsMargins(10, 10, 10, 10);
    column()->setSpacing(0);
    head()->setContentsMargins(5, 5, 5, 10);
    head()->setSpacing(0);
    QPointer<OverallTotalForm> self(this);

    dates_ = new DateScopeCombo({.begin = args_.startTime,
                                 .end = args_.endTime,
                                 .onChanged =
                                     [self](const QDateTime &s, const QDateTime &e) {
                                         if (self)
                                             self->onPeriod(s, e);
                                     }});
    addToHead(dates_);
    filterButton_ = report_form::filterButton([self] {
        if (self)
            self->openFilter();
    });
    addToHead(filterButton_);
    head()->addSpacing(15);
    // Has to run before build below, which is given tabCols_ and grpCols_.
    buildColumns();

    auto *dimRow = new QHBoxLayout;
    dimRow->setContentsMargins(5, 0, 0, 0);
    dimRow->setSpacing(0);
    dimRow->addWidget(textView(QStringLiteral("统计维度："), TST::body()), 0, Qt::AlignVCenter);
    // onDimensions reads these by position. 分类 is at 5 and 货品 at 6, unlike BillTotalForm, where
    // goods is at 5.
    dims_ = new CheckBoxList({.items = {QStringLiteral("日期"), QStringLiteral("店铺"), QStringLiteral("仓库"),
                                        QStringLiteral("客户"), QStringLiteral("业务员"), QStringLiteral("分类"),
                                        QStringLiteral("货品")},
                              .selectIndexList = QList<int>{0},
                              .onChanged =
                                  [self](const QList<int> &ticked) {
                                      if (self)
                                          self->onDimensions(ticked);
                                  },
                              .textStyle = TST::body(),
                              .multiple = true});
    dimRow->addWidget(dims_);
    for (const AttrTypeData &type : Firm::attrTypeList) {
        const int id = type.id.value_or(0);
        // The boxes are added in the order of Firm::attrTypeList, as onAttrType pairs box i with
        // entry i. The new value is ignored: onAttrType works out the state from the id and sets
        // the boxes itself, which makes them a single choice.
        auto *box = new ExCheckBox({.value = false,
                                    .onChanged =
                                        [self, id](bool) {
                                            if (self)
                                                self->onAttrType(id);
                                        },
                                    .title = textView(type.name.value_or(QString()), TST::body())});
        box->setObjectName(type.name.value_or(QString()));
        attrBoxes_ << box;
        dimRow->addWidget(box);
    }
    dimRow->addStretch(1);
    column()->addLayout(dimRow);

    auto *targetRow = new QHBoxLayout;
    targetRow->setContentsMargins(5, 0, 25, 0);
    targetRow->setSpacing(0);
    targetRow->addWidget(textView(QStringLiteral("统计目标："), TST::body()), 0, Qt::AlignVCenter);
    targets_ = new CheckBoxList({.items = {QStringLiteral("进货业务"), QStringLiteral("销售业务"), QStringLiteral("盘点盈亏"),
                                           QStringLiteral("调拨出入"), QStringLiteral("生产组装"), QStringLiteral("收款付款")},
                                 .selectIndexList = QList<int>{1},
                                 .onChanged =
                                     [self](const QList<int> &ticked) {
                                         if (self)
                                             self->onTargets(ticked);
                                     },
                                 .textStyle = TST::body(),
                                 .multiple = true});
    targetRow->addWidget(targets_);
    targetRow->addStretch(1);
    column()->addLayout(targetRow);
    column()->addSpacing(10);

    build({.columns = tabCols_,
           .columnGroups = grpCols_,
           .query = pagesOf(this, &OverallTotalForm::loadPage),
           .layoutKey = QString::fromLatin1(kLayoutKey),
           .pageSize = 50,
           .wholeFields = {QStringLiteral("goods_code")},
           .onOpenCell =
               [self](const MosraRowPtr &row, const MosraColumnPtr &column) {
                   if (self)
                       self->openCell(row, column);
               },
           .subtitles = [self] {
               // A callback and not fixed text, so it gives the period in args_ at the moment it
               // is asked for.
               return self ? QStringList{timeToStr(self->args_.startTime) + QStringLiteral("~") + timeToStr(self->args_.endTime)}
                           : QStringList();
           }});
}

// Columns of one group reuse short titles such as 数量 and 金额, and the group title tells them apart.
// Columns outside a group, such as pur_round_total and pay_total, carry a fuller title instead.
// The trailing true goes to the date and sale columns, in step with the dimension and target
// ticked at the start.
void OverallTotalForm::buildColumns() {
    using namespace report_form;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    auto type = textCol("type_id", "单据类型", 80);
    // type_id holds a number, so both the formatter and the painter go through billTypeNameOf to
    // give the name instead.
    type->formatter = [](const MosraCell &c) -> QVariant { return billTypeNameOf(c.value()); };
    type->cellPainter = [](QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
        if (!ctx.cell)
            return;
        QFont f = p.font();
        setFontPx(f, 13);
        p.setFont(f);
        p.setPen(ThemeColor::text());
        p.drawText(box, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), billTypeNameOf(ctx.cell->value()));
    };
    *cols << textCol("date", "业务日期", 100, true) << textCol("shop_name", "店铺", 80) << textCol("whse_name", "仓库", 80)
          << textCol("owner_name", "业务员", 100) << textCol("tp_name", "往来单位", 160)
          << textCol("class_name", "货品分类", 80) << type << textCol("attr_name", "属性", 80)
          << textCol("goods_code", "货号", 80) << textCol("goods_name", "货品名称", 180)
          << textCol("unit_name", "货品单位", 70) << numberCol("pur_qty", "数量", 'q')
          << numberCol("pur_total", "金额", 't') << numberCol("pur_price", "均价", 'p')
          << numberCol("pur_back_qty", "数量", 'q') << numberCol("pur_back_total", "金额", 't')
          << numberCol("pur_back_price", "均价", 'p') << numberCol("pur_round_total", "进货优惠", 't')
          << numberCol("sale_qty", "数量", 'q', true) << numberCol("sale_total", "金额", 't', true)
          << numberCol("sale_price", "均价", 'p', true) << numberCol("sale_back_qty", "数量", 'q', true)
          << numberCol("sale_back_total", "金额", 't', true) << numberCol("sale_back_price", "均价", 'p', true)
          << numberCol("sale_round_total", "销售优惠", 't', true) << numberCol("sale_profit", "销售利润", 't', true)
          << numberCol("stock_adjust_qty", "数量", 'q') << numberCol("stock_adjust_total", "金额", 't')
          << numberCol("stock_trans_qty", "数量", 'q') << numberCol("stock_trans_total", "金额", 't')
          << numberCol("stock_package_qty", "数量", 'q') << numberCol("stock_package_total", "金额", 't')
          << numberCol("receipt_total", "收入金额", 't') << numberCol("pay_total", "支出金额", 't');
    // Kept as a member because onAttrType later renames the attr_name column through these shared
    // pointers.
    tabCols_ = cols;
    const auto group = [](const char *title, QStringList fields) {
        return MosraColumnGroup::make({.title = QString::fromUtf8(title), .fields = std::move(fields)});
    };
    grpCols_ = {group("进货", {"pur_qty", "pur_total", "pur_price"}),
                group("进货退货", {"pur_back_qty", "pur_back_total", "pur_back_price"}),
                group("销售", {"sale_qty", "sale_total", "sale_price"}),
                group("销售退货", {"sale_back_qty", "sale_back_total", "sale_back_price"}),
                group("盘点报损报溢", {"stock_adjust_qty", "stock_adjust_total"}),
                group("调拨", {"stock_trans_qty", "stock_trans_total"}),
                group("生产组装", {"stock_package_qty", "stock_package_total"})};
}

QCoro::Task<QList<FormRecord>> OverallTotalForm::loadPage(int page, int pageSize) {
    QPointer<OverallTotalForm> self(this);
    // Paging goes into a local copy, so args_ holds just the user's choices, and a change made
    // during the wait does not affect this request.
    OverallTotalArgs args = args_;
    args.page = page;
    args.pageSize = pageSize;
    auto loading = ReportModel::overallTotalPage(std::move(args));
    const ReportPage<ReportOverallTotalData> reply = co_await loading;
    QList<FormRecord> records;
    if (!self)
        co_return records;
    // A reply without a count leaves the totals of the whole result as they were, and so do pages
    // after the first.
    if (page == 1 && reply.count)
        self->setWhole(reply.sums, *reply.count);
    records.reserve(reply.rows.size());
    for (const ReportOverallTotalData &row : reply.rows) {
        FormRecord r = row.toJson();
        // Each average of its own group, written into the row so print, export and sort carry it.
        r["pur_price"] = report_form::averageOf(r, "pur_total", "pur_qty");
        r["pur_back_price"] = report_form::averageOf(r, "pur_back_total", "pur_back_qty");
        r["sale_price"] = report_form::averageOf(r, "sale_total", "sale_qty");
        r["sale_back_price"] = report_form::averageOf(r, "sale_back_total", "sale_back_qty");
        records << std::move(r);
    }
    co_return records;
}

void OverallTotalForm::onPeriod(const QDateTime &start, const QDateTime &end) {
    if (start.isValid())
        args_.startTime = start;
    if (end.isValid())
        args_.endTime = end;
    reload();
}

void OverallTotalForm::onDimensions(const QList<int> &ticked) {
    // g is a reference, so these lines write into args_ directly. grpClass sits in args_ and not
    // in the grouping, hence the separate path for box 5. Ticks at 0 and 5 show date and
    // class_name and hide the other columns handled here.
    ReportGrouping &g = args_.grouping;
    g.grpDate = ticked.contains(0);
    g.grpShop = ticked.contains(1);
    g.grpWhse = ticked.contains(2);
    g.grpTp = ticked.contains(3);
    g.grpOwner = ticked.contains(4);
    args_.grpClass = ticked.contains(5);
    g.grpGoods = ticked.contains(6);
    const auto show = [this](const char *field, bool on) { controller()->showOrHideColumn(QLatin1String(field), on); };
    show("date", g.grpDate);
    show("shop_name", g.grpShop);
    show("tp_name", g.grpTp);
    show("whse_name", g.grpWhse);
    for (const char *f : {"goods_code", "goods_name", "unit_name"})
        show(f, g.grpGoods);
    show("owner_name", g.grpOwner);
    show("class_name", args_.grpClass);
    reload();
}

// Holds at most one attribute type. With 3 chosen, tapping 3 clears the choice, while tapping 5
// replaces it and unticks the box of 3.
void OverallTotalForm::onAttrType(int typeId) {
    args_.grpAttrTypeId = args_.grpAttrTypeId == typeId ? std::nullopt : std::optional<int>(typeId);
    // The has-value test stands before the dereference, so with no choice all boxes go off.
    for (int i = 0; i < attrBoxes_.size(); ++i)
        attrBoxes_[i]->setValue(args_.grpAttrTypeId && Firm::attrTypeList.value(i).id.value_or(0) == *args_.grpAttrTypeId);
    // The one attr_name column serves all attribute types, so its title takes the name of the
    // chosen type. With none chosen the old title stays, unseen, as the column is hidden next.
    if (args_.grpAttrTypeId) {
        QString name;
        for (const AttrTypeData &t : Firm::attrTypeList)
            if (t.id.value_or(0) == *args_.grpAttrTypeId)
                name = t.name.value_or(QString());
        for (const MosraColumnPtr &c : *tabCols_)
            if (c->field == QLatin1String("attr_name"))
                c->title = name;
    }
    controller()->showOrHideColumn(QStringLiteral("attr_name"), args_.grpAttrTypeId.has_value());
    // The title was changed straight on the column object, a plain assignment that announces
    // nothing, so the grid's listeners are notified by hand.
    if (MosraGridStateManager *sm = controller()->stateManager())
        sm->notifyListeners();
    reload();
}

void OverallTotalForm::onTargets(const QList<int> &ticked) {
    // The pointers are in the order of the target boxes and of kOverallTargetFields. Ticks at 1
    // and 5 set showSale and showCash, show the eight sale fields with receipt_total and
    // pay_total, and hide the other target columns.
    bool *switches[6] = {&args_.showPur, &args_.showSale, &args_.showAdjust,
                         &args_.showTrans, &args_.showPackage, &args_.showCash};
    for (int i = 0; i < 6; ++i) {
        *switches[i] = ticked.contains(i);
        for (const char *f : kOverallTargetFields[i])
            if (f)
                controller()->showOrHideColumn(QLatin1String(f), *switches[i]);
    }
    reload();
}

// Returns the types of the first prefix that fits, so a longer prefix has to stand before the
// shorter one it contains: sale_back_total also starts with sale, yet gives 5 and not 4, while
// sale_profit goes on to match sale and gives 4. A field with no prefix here, such as date, gives
// an empty list.
QList<int> OverallTotalForm::typesOfField(const QString &field) {
    static const std::pair<const char *, QList<int>> kPrefixes[] = {
        {"pur_back", {2}},      {"pur", {1}},
        {"sale_back", {5}},     {"sale", {4}},
        {"stock_trans", {7}},   {"stock_adjust", {8, 9, 10}},
        {"stock_package", {11}}, {"receipt", {14, 4, 2, 6, 16}},
        {"pay", {13, 1, 5, 3, 15}},
    };
    for (const auto &[prefix, types] : kPrefixes)
        if (field.startsWith(QLatin1String(prefix)))
            return types;
    return {};
}

QCoro::Task<> OverallTotalForm::openFilter() {
    QPointer<OverallTotalForm> self(this);
    // The page writes into args_.filter by pointer, so the reload needs no data from the result
    // and just checks that there is one. Closing by the icon leaves it empty.
    auto opening = FormRoutes::inst().to(new BillTotalFilterPage(&args_.filter), {.width = 400});
    const std::any result = co_await opening;
    if (!self || !result.has_value())
        co_return;
    reload();
}

void OverallTotalForm::openCell(const MosraRowPtr &row, const MosraColumnPtr &column) {
    if (!row)
        return;
    const ReportGrouping &g = args_.grouping;
    // A number column narrows the bill list to its own types: opening sale_qty passes type 4, and
    // receipt_total passes 14, 4, 2, 6 and 16. A dimension column or a null column passes no
    // types.
    const report_form::DrillDown how{.typeIds = column ? typesOfField(column->field) : QList<int>(),
                                     .byDate = g.grpDate,
                                     .byShop = g.grpShop,
                                     .byWhse = g.grpWhse,
                                     .byTp = g.grpTp,
                                     .byGoods = g.grpGoods,
                                     .byOwner = g.grpOwner,
                                     .begin = args_.startTime,
                                     .end = args_.endTime,
                                     .filter = &args_.filter};
    report_form::openBillList(report_form::billListArgs(gridRowMap(*row), how));
}
