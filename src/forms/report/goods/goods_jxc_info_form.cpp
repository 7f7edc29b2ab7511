/*
 * Shows the stock movement of one goods item over a period: a head of figures above a paged
 * history of its bills. The head is first drawn from the record the caller passes in, without a
 * request, while the history is fetched page by page by the goods' id. reload() asks for both
 * again, separately, so either may arrive first. open() is the way in that puts the form into a
 * new tab.
 */
#include "forms/report/goods/goods_jxc_info_form.h"

#include "forms/report/bill/report_form_parts.h"
#include "forms/report/stock/stock_columns.h"
#include "model/stock_model.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace goods_jxc_info_form {
namespace {

FormGridColumns historyColumns() {
    namespace sc = stock_columns;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(sc::text("date", "业务日期", 100));
    cols->append(sc::billType("类型", 80));
    cols->append(sc::text("tp_name", "往来单位", 240));
    auto qty = sc::figure("qty", "数量", 100, sc::Places::qty);
    qty->showTotal = true;
    auto total = sc::figure("total", "金额", 120, sc::Places::total);
    total->showTotal = true;
    *cols << qty << total << sc::text("summary", "摘要", 120);
    // These two fields stay among the grid's columns without being shown, so their titles are just
    // the field names.
    for (const char *hidden : {"id", "tp_id"}) {
        auto c = sc::text(hidden, hidden, 60);
        c->hide = true;
        cols->append(c);
    }
    return cols;
}

} // namespace
} // namespace goods_jxc_info_form


// Closing stock is the opening figure plus the four movements, so a movement that lowers stock has
// to come in negative: 10 at the start, 5 purchased and -3 sold give 12. The pairs are listed in
// the order the head shows them.
QList<QPair<QString, QString>> GoodsJxcInfoForm::figures(const GoodsJxcListData &d) {
    const double finalQty = d.upQty + d.purQty + d.saleQty + d.transQty + d.adjQty;
    const double finalTotal = d.upTotal + d.purTotal + d.saleTotal + d.transTotal + d.adjTotal;
    // A sum of the reply's figures past the range of doubles has no text (rounding refuses it).
    const auto roundToQty = [](double v) { return std::isfinite(v) ? ::roundToQty(v) : QString(); };
    // Both lambdas bear the name of the global function they wrap; the leading :: makes the inner
    // call reach that function and not the lambda.
    const auto roundToTotal = [](double v) { return std::isfinite(v) ? ::roundToTotal(v) : QString(); };
    return {{QStringLiteral("上期数量"), roundToQty(d.upQty)},       {QStringLiteral("上期金额"), roundToTotal(d.upTotal)},
            {QStringLiteral("本期进货"), roundToQty(d.purQty)},      {QStringLiteral("进货金额"), roundToTotal(d.purTotal)},
            {QStringLiteral("本期销售"), roundToQty(d.saleQty)},     {QStringLiteral("销售金额"), roundToTotal(d.saleTotal)},
            {QStringLiteral("本期调拨"), roundToQty(d.transQty)},    {QStringLiteral("调拨金额"), roundToTotal(d.transTotal)},
            {QStringLiteral("本期调整"), roundToQty(d.adjQty)},      {QStringLiteral("调整金额"), roundToTotal(d.adjTotal)},
            {QStringLiteral("期末数量"), roundToQty(finalQty)},      {QStringLiteral("期末金额"), roundToTotal(finalTotal)}};
}

// The title is read from jxcData before the member takes it over, which holds because the base is
// initialised first. header() then works from the member.
GoodsJxcInfoForm::GoodsJxcInfoForm(GoodsJxcListData jxcData, QDateTime startDate, QDateTime endDate, QWidget *parent)
    : ReportFrame(jxcData.goodsName.value_or(QString()) + QStringLiteral("进销存详情"), OwnHead{}, parent),
      jxcData_(std::move(jxcData)), startDate_(std::move(startDate)), endDate_(std::move(endDate)) {
    column()->setSpacing(10);
    head()->addWidget(header_ = header(), 1);
    build({.columns = goods_jxc_info_form::historyColumns(),
           .query = pagesOf(this, &GoodsJxcInfoForm::loadPage),
           .layoutKey = QStringLiteral("goods_jxc_info_form"),
           .pageSize = kPageSize,
           .onOpenRow = rowsOpenedBy(this, &GoodsJxcInfoForm::openRow)});
}

// Neither request waits for the other: the old head stays in place until refreshFigures() has an
// answer, while the frame reloads the history.
void GoodsJxcInfoForm::reload() {
    auto refreshing = refreshFigures();
    Q_UNUSED(refreshing);
    ReportFrame::reload();
}

QCoro::Task<> GoodsJxcInfoForm::refreshFigures() {
    if (!jxcData_.goodsId)
        co_return;
    QPointer<GoodsJxcInfoForm> self(this);
    // Numbers the requests. After two quick reloads the counter stands at 2, so the reply to
    // request 1 no longer matches and is dropped.
    const int asked = ++figuresAsked_;
    // One goods item has one row of figures, so a first page of size 1 is enough.
    auto loading = StockModel::getGoodsJxcListPage(startDate_, endDate_, *jxcData_.goodsId, 1, 1);
    const ReportPage<GoodsJxcListData> reply = co_await loading;
    // a later reload's answer counts; a failed one keeps what is shown
    if (!self || asked != self->figuresAsked_ || reply.rows.isEmpty())
        co_return;
    jxcData_ = reply.rows.first();
    // Built after jxcData_ is replaced, since header() reads its figures from there.
    QWidget *fresh = header();
    // replaceWidget() hands back the old layout item, which is ours to delete, but leaves the old
    // widget alive. That widget is hidden at once so it does not show beside the new head until
    // its deferred deletion.
    delete head()->replaceWidget(header_, fresh);
    header_->hide();
    header_->deleteLater();
    header_ = fresh;
}

QWidget *GoodsJxcInfoForm::header() {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("jxcHeader"));
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(5, 5, 5, 0);
    h->setSpacing(10);
    h->addWidget(new GoodsImageWidget({.url = jxcData_.photo.value_or(QString()), .size = 50}), 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    const QString code = jxcData_.goodsCode.value_or(QString());
    // Without a code the line is left out, so no blank line stands above the name.
    if (!code.isEmpty())
        names->addWidget(textView(code, TST::hint()));
    names->addWidget(textView(jxcData_.goodsName.value_or(QString()), TST::labelBold()));
    h->addLayout(names);
    h->addSpacing(10);
    const QList<MarkerText> value{MarkerText{QStringLiteral("┋"), TST::bodyBold()}};
    bool first = true;
    for (const auto &[label, text] : figures(jxcData_)) {
        if (!first)
            h->addSpacing(10); // with the layout's spacing, 20 apart
        first = false;
        auto *f = new SuperRichText(value, QStringLiteral("┋") + text + QStringLiteral("┋\n") + label,
                                    {.style = TextStyle{.fontSize = 12, .color = ThemeColor::text(), .height = 1.5},
                                     .textAlign = Qt::AlignHCenter});
        f->setObjectName(QStringLiteral("figure"));
        h->addWidget(f);
    }
    h->addStretch(1);
    return box;
}

QCoro::Task<> GoodsJxcInfoForm::open(GoodsJxcListData jxcData, QDateTime startDate, QDateTime endDate) {
    // The title has to be made first, because the next statement moves jxcData into the form.
    const QString title = jxcData.goodsName.value_or(QString()) + QStringLiteral("进销存详情");
    auto opening = FormRoutes::newTab(new GoodsJxcInfoForm(std::move(jxcData), std::move(startDate), std::move(endDate)),
                                      QStringLiteral("GoodsJxcInfoForm"), {.title = title});
    co_await opening;
}

// The period and goods id are read before the wait. Afterwards the records come from the reply
// alone, so just the call to setWhole() needs the form to be still there.
QCoro::Task<QList<FormRecord>> GoodsJxcInfoForm::loadPage(int page, int pageSize) {
    QList<FormRecord> records;
    // Without its goods there is nothing to ask.
    if (!jxcData_.goodsId)
        co_return records;
    QPointer<GoodsJxcInfoForm> self(this);
    auto loading = StockModel::getGoodsJxcHistoryPage(startDate_, endDate_, *jxcData_.goodsId, page, pageSize);
    const ReportPage<GoodsJxcInfoData> reply = co_await loading;
    if (self && page == 1 && reply.count)
        self->setWhole(reply.sums, *reply.count);
    records.reserve(reply.rows.size());
    for (const GoodsJxcInfoData &row : reply.rows)
        records.append(row.toJson());
    co_return records;
}

void GoodsJxcInfoForm::openRow(const MosraRowPtr &row) { report_form::openBillRow(controller(), row); }
