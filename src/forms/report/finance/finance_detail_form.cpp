/*
 * Shows the bills booked on one account as a paged ledger in a tab of its own. open builds the
 * form and hands it to the routes; subject, period and shop are fixed at construction, and
 * loadPage sends them with every page request. Opening a row goes to its bill and passes along the
 * grid's rows as the list to step through.
 */
#include "forms/report/finance/finance_detail_form.h"

#include "forms/base/master_list_parts.h"
#include "forms/report/finance/finance_columns.h"
#include "model/finance_model.h"
#include "util/finance_theme.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

namespace finance_detail_form {
namespace {

namespace fc = finance_columns;

// An unknown type, or one without a name, gives an empty text. constFind looks the id up without
// adding an entry to the shared list.
QString typeName(int typeId) {
    const auto it = Firm::billConfigList.constFind(typeId);
    return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
}

FormGridColumns detailColumns() {
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    auto type = fc::text("bill_type_id", "单据", 120);
    // Only the display is translated; the cell keeps the numeric id, which openRow reads back. An
    // empty cell is looked up as type 0.
    type->formatter = [](const MosraCell &cell) -> QVariant {
        return typeName(cell.value().isNull() ? 0 : cell.value().toInt());
    };
    auto total = fc::amount("total", "金额", 100, true);
    // signed and bold: orange in, green out
    total->cellPainter = [](QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
        // A missing cell or a null value counts as 0 and takes the plain text colour.
        const double v = ctx.cell && !ctx.cell->value().isNull() ? ctx.cell->value().toDouble() : 0.0;
        const TextStyle style = v > 0   ? TextStyle{.fontSize = 13, .fontWeight = 700, .color = FinanceColor::moneyIn()}
                                : v < 0 ? TextStyle{.fontSize = 13.6, .fontWeight = 700, .color = FinanceColor::moneyOut()}
                                        : TextStyle{.fontSize = 13, .fontWeight = 700, .color = ThemeColor::text()};
        // The painter is handed in from outside, so font and pen are put back after drawing.
        p.save();
        p.setFont(fontFor(style, p.font()));
        p.setPen(style.color.value_or(ThemeColor::text()));
        // The text comes from the column's own formatting, so decimals and sign stay those set by
        // fc::amount; the painter changes only the look.
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, ctx.column->formattedValueForDisplay(ctx.cell));
        p.restore();
    };
    *cols << fc::text("shop_name", "店铺", 160) << type << fc::text("bill_date", "业务日期", 100) << total
          << fc::text("comment", "摘要", 260) << fc::text("create_time", "入账时间", 160);
    return cols;
}

} // namespace
} // namespace finance_detail_form

using namespace finance_detail_form;

// The base class is initialised first, so headingOf reads data before it is moved into data_. From
// there on only data_ may be used, as the parameter has been emptied.
FinanceDetailForm::FinanceDetailForm(FinanceTotalData data, std::optional<QDateTime> startTime,
                                     std::optional<QDateTime> endTime, std::optional<int> shopId, QWidget *parent)
    : ReportFrame(headingOf(data), QStringLiteral("显示对应科目的业务单据明细"), parent), data_(std::move(data)),
      startTime_(std::move(startTime)), endTime_(std::move(endTime)), shopId_(shopId) {
    master_lists::paintGround(this);
    column()->setSpacing(5);
    addToHead(textView(data_.subjectName.value_or(QString()) + QStringLiteral("："), TST::title()));
    // The pair of ┋ marks encloses the amount, which takes the title style, while the currency
    // sign before it keeps the note style. A missing total is shown as 0.
    auto *total = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::title()}},
                                    QStringLiteral("￥ ┋") + roundToTotal(data_.total.value_or(0)) + u'┋',
                                    {.style = TST::note()});
    total->setObjectName(QStringLiteral("subjectTotal"));
    addToHead(total);
    head()->addSpacing(20);
    QPointer<FinanceDetailForm> self(this);
    build({.columns = detailColumns(),
           .query = pagesOf(this, &FinanceDetailForm::loadPage),
           .layoutKey = QStringLiteral("finance_detail_form"),
           .pageSize = kPageSize,
           .onOpenRow = [self](const MosraRowPtr &row) {
               if (self)
                   self->openRow(row);
           }});
}

// Static, because the constructor needs the heading for the base class before the form's own
// members exist.
QString FinanceDetailForm::headingOf(const FinanceTotalData &data) {
    return data.subjectName.value_or(QString()) + QStringLiteral("明细账");
}

QString FinanceDetailForm::heading() const { return headingOf(data_); }

// Makes a new form on each call, without a parent, and passes it to newTab. The title is read from
// the form, because its data is in place once the constructor returns.
void FinanceDetailForm::open(const FinanceTotalData &data, std::optional<QDateTime> startTime,
                             std::optional<QDateTime> endTime, std::optional<int> shopId,
                             const std::optional<nlohmann::ordered_json> &moduleArgs) {
    auto *form = new FinanceDetailForm(data, std::move(startTime), std::move(endTime), shopId);
    auto opening = FormRoutes::newTab(form, QStringLiteral("FinanceDetailForm"),
                                      {.title = form->heading(), .arguments = moduleArgs});
    Q_UNUSED(opening);
}

QCoro::Task<QList<FormRecord>> FinanceDetailForm::loadPage(int page, int pageSize) {
    // Everything the request needs is copied in before the wait. A subject without a code is sent
    // as an empty string.
    FinanceModel::DetailArgs args{.subjectCode = data_.subjectCode.value_or(QString()),
                                  .page = page,
                                  .pageSize = pageSize,
                                  .startTime = startTime_,
                                  .endTime = endTime_,
                                  .shopId = shopId_};
    QPointer<FinanceDetailForm> self(this);
    auto loading = FinanceModel::getFinanceDetailPage(std::move(args));
    const ReportPage<FinanceDetailData> reply = co_await loading;
    // Only page 1 sets the totals of the whole result, and only when the reply has a count; the
    // form may also have been closed by then.
    if (self && page == 1 && reply.count)
        self->setWhole(reply.sums, *reply.count);
    QList<FormRecord> records;
    records.reserve(reply.rows.size());
    for (const FinanceDetailData &row : reply.rows)
        records.append(row.toJson());
    co_return records;
}

void FinanceDetailForm::openRow(const MosraRowPtr &row) {
    if (!row)
        return;
    namespace fc = finance_columns;
    // Takes the rows the controller holds now, in their present order, so stepping from the bill
    // covers these and not the pages still to be fetched. Each entry pairs the bill's id with its
    // type, as rows of different types can stand side by side.
    QList<BillListItem> list;
    for (const MosraRowPtr &r : controller()->rows())
        list.append({fc::intOf(*r, "bill_id"), fc::intOf(*r, "bill_type_id")});
    auto opening = FormRoutes::goBillForm(fc::intOf(*row, "bill_type_id"),
                                          {.billId = fc::intOf(*row, "bill_id"), .nextBillList = std::move(list)});
    Q_UNUSED(opening);
}
