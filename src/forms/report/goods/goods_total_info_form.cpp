/*
 * Shows one goods' purchases or sales: a row of total figures above a paged grid of the bill lines
 * behind them. Both parts load on their own, loadInfo for the figures and loadPage for the lines,
 * and reload starts both again. isPurchase decides in each of them which model call is made, and
 * in figures which set of labels appears. Since the form can be closed while a reply is awaited,
 * the coroutines check a QPointer before they touch it again.
 */
#include "forms/report/goods/goods_total_info_form.h"

#include "forms/report/bill/report_form_parts.h"
#include "util/state_page/frame_parts.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

// The base is initialised before args_, so the title is built from args before they are moved
// away. From the body on, only args_ may be read.
GoodsTotalInfoForm::GoodsTotalInfoForm(GoodsTotalInfoFormArgs args, QWidget *parent)
    : ReportFrame(args.name.value_or(QString()) + args.totalType + QStringLiteral("详情"), OwnHead{}, parent),
      args_(std::move(args)) {
    column()->setSpacing(10);
    const report_form::DetailHead head = report_form::detailHead(
        args_.photo, args_.code.value_or(QString()), args_.name.value_or(QString()), "goodsCode", "goodsName",
        isPurchase() ? 40 : 20);
    figureRow_ = head.figureRow;
    ReportFrame::head()->addLayout(head.layout, 1); // the print button keeps its own width
    // Draws the figures as zeros at once, so the head is not empty while loadInfo waits for its
    // answer.
    rebuildFigures();

    build({.columns = buildColumns(),
           .query = pagesOf(this, &GoodsTotalInfoForm::loadPage),
           .layoutKey = QStringLiteral("goods_total_info_form"),
           .pageSize = 50,
           .onOpenRow = rowsOpenedBy(this, &GoodsTotalInfoForm::openRow)});
    auto loading = loadInfo();
    Q_UNUSED(loading);
}

// The base reload covers only the grid; the figures come from a separate request and have to be
// asked for here.
void GoodsTotalInfoForm::reload() {
    auto loading = loadInfo();
    Q_UNUSED(loading);
    ReportFrame::reload();
}

// The kind goes into the tab's arguments as well as its title, because the tab name is the same
// for purchases and sales.
QCoro::Task<> GoodsTotalInfoForm::open(GoodsTotalInfoForm *form, const QString &name) {
    const QString kind = form->args().totalType;
    NewTabArgs tab{.title = name + kind + QStringLiteral("详情"),
                   .arguments = nlohmann::ordered_json{{"totalType", kind.toStdString()}}};
    auto opening = FormRoutes::newTab(form, QStringLiteral("GoodsTotalInfoForm"), std::move(tab));
    co_await opening;
}

FormGridColumns GoodsTotalInfoForm::buildColumns() const {
    using report_form::numberCol;
    using report_form::textCol;
    const auto infoWidth = report_form::sized;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    auto type = report_form::billTypeCol();
    *cols << textCol("date", "业务日期", 100, true) << type << textCol("tp_name", "往来单位", 240, true)
          << infoWidth(numberCol("qty", "数量", 'q', true), 100) << infoWidth(numberCol("total", "金额", 't', true), 120)
          << infoWidth(numberCol("profit", "利润", 't', true), 120);
    return cols;
}

// Only the optional of the current kind is ever filled; the other stays empty for the life of the
// form.
QCoro::Task<> GoodsTotalInfoForm::loadInfo() {
    QPointer<GoodsTotalInfoForm> self(this);
    // Numbers the request so that late answers can be told apart. If reload follows the
    // constructor's request, infoAsked_ goes from 1 to 2, and the answer to request 1 is dropped
    // even if it arrives last.
    const int asked = ++infoAsked_;
    const GoodsTotalModel::InfoArgs query{.goodsId = args_.goodsId, .startTime = args_.startTime, .endTime = args_.endTime};
    if (isPurchase()) {
        auto loading = model_.getGoodsPurchaseInfo(query);
        std::optional<GoodsPurInfoData> info = co_await loading;
        if (!self || asked != self->infoAsked_) // a later reload's answer counts
            co_return;
        purInfo_ = std::move(info);
    } else {
        auto loading = model_.getGoodsSaleInfo(query);
        std::optional<GoodsSaleInfoData> info = co_await loading;
        if (!self || asked != self->infoAsked_)
            co_return;
        saleInfo_ = std::move(info);
    }
    // Set on an empty answer too: it means that the request has ended, not that figures were
    // found.
    infoLoaded_ = true;
    rebuildFigures();
}

// The order of the list is the order in the head. Purchases give five figures and sales six, the
// sixth being the profit. Quantities, prices and totals each go through their own rounding.
QList<std::pair<QString, QString>> GoodsTotalInfoForm::figures() const {
    // Not arrived or failed: every value counts as 0.
    const auto v = [](const std::optional<double> &x) { return std::optional<double>(x.value_or(0)); };
    if (isPurchase()) {
        const GoodsPurInfoData p = purInfo_.value_or(GoodsPurInfoData{});
        return {{QStringLiteral("进货数量"), roundToQty(v(p.purQty))},
                {QStringLiteral("进货均价"), roundToPrice(v(p.price))},
                {QStringLiteral("进货总额"), roundToTotal(v(p.purTotal))},
                {QStringLiteral("退货数量"), roundToQty(v(p.backQty))},
                {QStringLiteral("退货金额"), roundToTotal(v(p.backTotal))}};
    }
    const GoodsSaleInfoData s = saleInfo_.value_or(GoodsSaleInfoData{});
    return {{QStringLiteral("销售数量"), roundToQty(v(s.saleQty))},
            {QStringLiteral("销售均价"), roundToPrice(v(s.price))},
            {QStringLiteral("销售总额"), roundToTotal(v(s.saleTotal))},
            {QStringLiteral("退货数量"), roundToQty(v(s.backQty))},
            {QStringLiteral("退货金额"), roundToTotal(v(s.backTotal))},
            {QStringLiteral("销售利润"), roundToTotal(v(s.profit))}};
}

void GoodsTotalInfoForm::rebuildFigures() {
    // takeAt hands over the layout item but not its widget, so each is disposed of separately.
    // deleteLater leaves the widget alive until control is back in the event loop.
    while (QLayoutItem *item = figureRow_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (const auto &[label, value] : figures())
        figureRow_->addWidget(report_form::headFigure(label, value));
}

// The query is built before the wait and holds copies of the period and the goods id, so it does
// not depend on the form afterwards.
QCoro::Task<QList<FormRecord>> GoodsTotalInfoForm::loadPage(int page, int pageSize) {
    QPointer<GoodsTotalInfoForm> self(this);
    const GoodsTotalModel::HistoryArgs query{.goodsId = args_.goodsId,
                                             .page = page,
                                             .pageSize = pageSize,
                                             .startTime = args_.startTime,
                                             .endTime = args_.endTime};
    QList<FormRecord> records;
    // Generic because purchase and sale replies are different types with the same shape: rows,
    // sums and an optional count. If the form has gone, nothing is added and the page returns
    // empty.
    const auto take = [&](const auto &reply) {
        if (!self)
            return;
        // Sums and count describe all pages together, so later pages leave them alone.
        if (page == 1 && reply.count)
            self->setWhole(reply.sums, *reply.count);
        for (const auto &r : reply.rows)
            records << r.toJson();
    };
    if (isPurchase()) {
        auto loading = model_.getGoodsPurchaseHistoryPage(query);
        take(co_await loading);
    } else {
        auto loading = model_.getGoodsSaleHistoryPage(query);
        take(co_await loading);
    }
    co_return records;
}

void GoodsTotalInfoForm::openRow(const MosraRowPtr &row) { report_form::openBillRow(controller(), row); }
