/*
 * Loads a customer's summary and bill history with two separate requests for the same id and
 * period: the summary fills the head, the history fills the grid page by page. The head is drawn
 * at once with zeros and redrawn when the summary arrives. reload() starts both again, and
 * infoAsked_ numbers the summary requests so that only the latest answer is kept. Both loaders
 * test a QPointer after waiting, because the form may be gone by then.
 */
#include "forms/report/customer/cust_total_info_form.h"

#include "forms/report/bill/report_form_parts.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/pub_function.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/routes/form_routes.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

// The base class is initialised before args_, so the title reads args.name before args is moved
// from. Code after that has to use args_.
CustTotalInfoForm::CustTotalInfoForm(CustTotalInfoFormArgs args, QWidget *parent)
    : ReportFrame(args.name.value_or(QString()) + QStringLiteral("销售详情"), OwnHead{}, parent),
      args_(std::move(args)) {
    column()->setSpacing(10);
    const report_form::DetailHead head = report_form::detailHead(
        args_.img, args_.tel.value_or(QString()), args_.name.value_or(QString()), "custTel", "custName", 20);
    // The head holds photo, texts and figures, so count() is 3 and the gap goes in at index 2,
    // just before the figures.
    head.layout->insertSpacing(head.layout->count() - 1, 20); // 40 from the name, with the row's spacing on both sides
    figureRow_ = head.figureRow;
    ReportFrame::head()->addLayout(head.layout, 1); // the print button keeps its own width
    // Needs figureRow_ set above; shows zeros until loadInfo() answers.
    rebuildFigures();

    QPointer<CustTotalInfoForm> self(this);
    build({.columns = buildColumns(),
           .query = pagesOf(this, &CustTotalInfoForm::loadPage),
           .layoutKey = QStringLiteral("cust_total_info_form"),
           .pageSize = 50,
           .onOpenRow = [self](const MosraRowPtr &row) {
               if (self)
                   self->openRow(row);
           }});
    // Dropping the task does not stop it: a QCoro coroutine runs on by itself, which is why
    // loadInfo() guards its own access to the form.
    auto loading = loadInfo();
    Q_UNUSED(loading);
}

// The old figures stay visible until the new answer arrives, as info_ is not cleared here.
void CustTotalInfoForm::reload() {
    auto loading = loadInfo();
    Q_UNUSED(loading);
    ReportFrame::reload();
}

QCoro::Task<> CustTotalInfoForm::open(CustTotalInfoForm *form) {
    NewTabArgs tab{.title = form->args().name.value_or(QString()) + QStringLiteral("销售详情")};
    auto opening = FormRoutes::newTab(form, QStringLiteral("CustTotalInfoForm"), std::move(tab));
    co_await opening;
}

FormGridColumns CustTotalInfoForm::buildColumns() const {
    using report_form::numberCol;
    using report_form::sized;
    using report_form::textCol;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    *cols << textCol("date", "业务日期", 100, true) << report_form::billTypeCol() << textCol("tp_name", "往来单位", 240, true)
          << sized(numberCol("qty", "数量", 'q', true), 100) << sized(numberCol("total", "金额", 't', true), 120)
          << sized(numberCol("profit", "利润", 't', true), 120);
    return cols;
}

QCoro::Task<> CustTotalInfoForm::loadInfo() {
    QPointer<CustTotalInfoForm> self(this);
    // Two quick reloads get numbers 1 and 2; if answer 1 comes in last, 1 differs from infoAsked_
    // (2) and is dropped.
    const int asked = ++infoAsked_;
    auto loading = model_.getCustSaleInfo(args_.tpId, args_.startTime, args_.endTime);
    std::optional<CustSaleInfoData> info = co_await loading;
    // self is tested first, as infoAsked_ can be read only while the form exists.
    if (!self || asked != self->infoAsked_) // a later reload's answer counts
        co_return;
    info_ = std::move(info);
    // Set even when the answer holds no data: it tells that a request has finished, not that it
    // succeeded.
    infoLoaded_ = true;
    rebuildFigures();
}

QList<std::pair<QString, QString>> CustTotalInfoForm::figures() const {
    // Not arrived, failed or a key missing: the value counts as 0.
    const auto v = [](const std::optional<double> &x) { return std::optional<double>(x.value_or(0)); };
    const CustSaleInfoData s = info_.value_or(CustSaleInfoData{});
    return {{QStringLiteral("销售数量"), roundToQty(v(s.saleQty))},
            {QStringLiteral("销售均价"), roundToPrice(v(s.price))},
            {QStringLiteral("销售总额"), roundToTotal(v(s.saleTotal))},
            {QStringLiteral("退货数量"), roundToQty(v(s.backQty))},
            {QStringLiteral("退货金额"), roundToTotal(v(s.backTotal))},
            {QStringLiteral("销售利润"), roundToTotal(v(s.profit))}};
}

void CustTotalInfoForm::rebuildFigures() {
    // Deleting a layout item does not delete its widget, so the widget is released separately.
    // deleteLater() puts that off until control is back in the event loop.
    while (QLayoutItem *item = figureRow_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (const auto &[label, value] : figures())
        figureRow_->addWidget(report_form::headFigure(label, value));
}

QCoro::Task<QList<FormRecord>> CustTotalInfoForm::loadPage(int page, int pageSize) {
    QPointer<CustTotalInfoForm> self(this);
    auto loading = model_.getCustSaleHistory(args_.tpId, args_.startTime, args_.endTime, page, pageSize);
    const QList<CustSaleHistoryData> rows = co_await loading;
    QList<FormRecord> records;
    // With the form gone the page is returned empty.
    if (self)
        for (const CustSaleHistoryData &r : rows)
            records << r.toJson();
    co_return records;
}

void CustTotalInfoForm::openRow(const MosraRowPtr &row) { report_form::openBillRow(controller(), row); }
