/*
 * Fills a paged grid of stock per goods, pairing a quantity and an amount for the opening stock,
 * each movement of the period and the closing stock. kPairs drives both the columns and the group
 * headings above them, so the two stay in step. The period and search text are members: the
 * editors in the head write them and call reload, and loadPage reads them for its request. rowOf
 * adds the closing figures to each record on its way to the grid, and openRow turns a grid row
 * back into data for the detail tab.
 */
#include "forms/report/goods/goods_jxc_list_form.h"

#include "forms/report/bill/report_form_parts.h"
#include "forms/report/goods/goods_jxc_info_form.h"
#include "forms/report/stock/stock_columns.h"
#include "model/stock_model.h"
#include "util/theme.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/editor/search_editor.h"
#include "widgets/grid/mosra_grid/model/mosra_column_group.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <cmath>

namespace goods_jxc_list_form {
namespace {

// One group heading and the record keys of its two columns. The keys are plain ASCII and the
// heading is UTF-8, hence the two conversions in columnGroups.
struct Pair {
    const char *group;
    const char *qty;
    const char *total;
};
// Their order is the order on screen. A key must match the row's record exactly: the final_ pair
// is written by rowOf, the others come from the data's own JSON.
constexpr Pair kPairs[] = {{"上期库存", "up_qty", "up_total"},    {"本期进货", "pur_qty", "pur_total"},
                           {"本期销售", "sale_qty", "sale_total"}, {"本期调拨", "trans_qty", "trans_total"},
                           {"本期调整", "adj_qty", "adj_total"},   {"期末库存", "final_qty", "final_total"}};

} // namespace
} // namespace goods_jxc_list_form


// Three text columns, two figures for each of the six pairs and two hidden ones make 17 columns. A
// new entry in kPairs adds its columns and its group together.
FormGridColumns GoodsJxcListForm::columns() {
    namespace sc = stock_columns;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(sc::text("goods_code", "货号", 100));
    cols->append(sc::text("goods_name", "名称", 240));
    cols->append(sc::text("unit_name", "单位", 70));
    for (const goods_jxc_list_form::Pair &p : goods_jxc_list_form::kPairs) {
        auto qty = sc::figure(p.qty, "数量", 100, sc::Places::qty);
        qty->showTotal = true;
        auto total = sc::figure(p.total, "金额", 100, sc::Places::total);
        total->showTotal = true;
        *cols << qty << total;
    }
    // Hidden columns have no visible heading, so the field name serves as the title.
    for (const char *hidden : {"goods_id", "photo"}) {
        auto c = sc::text(hidden, hidden, 60);
        c->hide = true;
        cols->append(c);
    }
    return cols;
}

QList<MosraColumnGroupPtr> GoodsJxcListForm::columnGroups() {
    QList<MosraColumnGroupPtr> groups;
    for (const goods_jxc_list_form::Pair &p : goods_jxc_list_form::kPairs)
        groups << MosraColumnGroup::make({.title = QString::fromUtf8(p.group),
                                          .fields = {QString::fromLatin1(p.qty), QString::fromLatin1(p.total)}});
    return groups;
}

// The five parts are simply added, so outgoing movements must arrive negative: 10 before, 5
// bought, -3 sold, 0 moved and -1 adjusted close at 11. Rounding to six decimals removes binary
// residue, so 0.1 + 0.2 is stored as 0.3 and not 0.30000000000000004.
FormRecord GoodsJxcListForm::rowOf(const GoodsJxcListData &d) {
    FormRecord r = d.toJson();
    // Written into the row so cells, footer, print and export agree.
    r["final_qty"] = std::round((d.upQty + d.purQty + d.saleQty + d.transQty + d.adjQty) * 1e6) / 1e6;
    r["final_total"] = std::round((d.upTotal + d.purTotal + d.saleTotal + d.transTotal + d.adjTotal) * 1e6) / 1e6;
    return r;
}

GoodsJxcListForm::GoodsJxcListForm(QWidget *parent)
    : ReportFrame(QStringLiteral("进销存综合统计"), QStringLiteral("用于统计货品在时段内的进或，销售，调拨，调整状况"),
                  parent),
      beginTime_(report_form::defaultBegin()), endTime_(report_form::defaultEnd()) {
    column()->setSpacing(5);
    QPointer<GoodsJxcListForm> self(this);
    addToHead(textView(QStringLiteral("范围:"), TST::body()), Qt::AlignVCenter);
    dates_ = new DateScopeCombo({.begin = beginTime_,
                                 .end = endTime_,
                                 .count = 12,
                                 .height = 40,
                                 .width = 275,
                                 .timeType = TimeScopeType::scope,
                                 .onChanged =
                                     [self](const QDateTime &s, const QDateTime &e) {
                                         if (!self)
                                             return;
                                         // An invalid bound leaves the former one in force, so the
                                         // query still has both ends of a period.
                                         if (s.isValid())
                                             self->beginTime_ = s;
                                         if (e.isValid())
                                             self->endTime_ = e;
                                         self->reload();
                                     }});
    addToHead(dates_, Qt::AlignVCenter);
    search_ = new SearchEditor({.onSearch =
                                    [this](const QString &text) {
                                        searchText_ = text;
                                        reload();
                                    },
                                .width = 160,
                                .hint = QStringLiteral("输入货号名称等找")});
    addToHead(search_);
    build({.columns = columns(),
           .columnGroups = columnGroups(),
           .query = pagesOf(this, &GoodsJxcListForm::loadPage),
           .layoutKey = QStringLiteral("goods_jxc_list_form"),
           .pageSize = kPageSize,
           .wholeFields = {QStringLiteral("goods_code")},
           .onOpenRow = rowsOpenedBy(this, &GoodsJxcListForm::openRow)});
}

// The request takes the period and search text as they are at the call; a change made while it is
// under way shows only in the next load.
QCoro::Task<QList<FormRecord>> GoodsJxcListForm::loadPage(int page, int pageSize) {
    QPointer<GoodsJxcListForm> self(this);
    auto loading = StockModel::getGoodsJxcListPage(beginTime_, endTime_, std::nullopt, page, pageSize, searchText_);
    const ReportPage<GoodsJxcListData> reply = co_await loading;
    // The sums cover the whole selection, so they are set from the first page alone, and only if
    // the reply carries a count. The form may have been closed during the wait, hence the check on
    // self.
    if (self && page == 1 && reply.count)
        self->setWhole(reply.sums, *reply.count);
    QList<FormRecord> records;
    records.reserve(reply.rows.size());
    for (const GoodsJxcListData &row : reply.rows)
        records.append(rowOf(row));
    co_return records;
}

void GoodsJxcListForm::openRow(const MosraRowPtr &row) {
    if (!row)
        return;
    // A QCoro task starts running when called and goes on after its handle is dropped, so nothing
    // has to wait for the tab here.
    auto opening = GoodsJxcInfoForm::open(GoodsJxcListData::fromJson(gridRowMap(*row)), beginTime_, endTime_);
    Q_UNUSED(opening);
}
