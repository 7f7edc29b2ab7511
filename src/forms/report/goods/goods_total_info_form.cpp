#include "forms/report/goods/goods_total_info_form.h"

#include "forms/report/bill/report_form_parts.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace goods_total_info_form {
namespace {

QString typeNameOf(int typeId) {
    const auto it = Firm::billConfigList.constFind(typeId);
    return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
}

MosraColumnPtr infoWidth(MosraColumnPtr c, double width) {
    c->width = width;
    return c;
}

int infoInt(const FormRecord &row, const char *key) { return report_form::rowId(row, key).value_or(0); }

} // namespace
} // namespace goods_total_info_form

using namespace goods_total_info_form;

GoodsTotalInfoForm::GoodsTotalInfoForm(GoodsTotalInfoFormArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), gridCtrl_(new FormGridController(this)) {
    setAutoFillBackground(true);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 0);
    root->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new GoodsImageWidget({.url = args_.photo, .size = 50}), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addStretch(1);
    const QString code = args_.code.value_or(QString());
    if (!code.isEmpty()) {
        auto *c = textView(code, {.fontSize = 13, .color = ThemeColor::hint()});
        c->setObjectName(QStringLiteral("goodsCode"));
        texts->addWidget(c);
    }
    auto *name = textView(args_.name.value_or(QString()), {.fontSize = 13.6, .fontWeight = 700, .color = ThemeColor::text()});
    name->setObjectName(QStringLiteral("goodsName"));
    texts->addWidget(name);
    texts->addStretch(1);
    head->addLayout(texts, 1);
    figureBox_ = new QWidget;
    figureBox_->setObjectName(QStringLiteral("figures"));
    figureRow_ = new QHBoxLayout(figureBox_);
    figureRow_->setContentsMargins(0, 0, 10, 0);
    figureRow_->setSpacing(isPurchase() ? 40 : 20);
    head->addWidget(figureBox_);
    root->addLayout(head);
    rebuildFigures();

    QPointer<GoodsTotalInfoForm> self(this);
    tabCols_ = buildColumns();
    grid_ = new FormGrid({.columns = tabCols_,
                          .mode = MosraGridMode::select,
                          .controller = gridCtrl_,
                          .loadData = [self](int page, int pageSize) -> QCoro::Task<QList<FormRecord>> {
                              if (!self)
                                  return []() -> QCoro::Task<QList<FormRecord>> { co_return {}; }();
                              return self->loadPage(page, pageSize);
                          },
                          .pageSize = 50,
                          .actions = {ActionColumn::number},
                          .showSum = true,
                          .saveConfigKey = QStringLiteral("goods_total_info_form"),
                          .onRowDoubleTap =
                              [self](const MosraRowPtr &row, int, const MosraColumnPtr &) {
                                  if (self)
                                      self->openRow(row);
                              }},
                         this);
    root->addWidget(grid_, 1);
    auto loading = loadInfo();
    Q_UNUSED(loading);
}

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
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    auto type = textCol("type_id", "类型", 80, true);
    type->readOnly = true;
    type->formatter = [](const MosraCell &c) -> QVariant { return typeNameOf(c.value().toInt()); };
    *cols << textCol("date", "业务日期", 100, true) << type << textCol("tp_name", "往来单位", 240, true)
          << infoWidth(numberCol("qty", "数量", 'q', true), 100) << infoWidth(numberCol("total", "金额", 't', true), 120)
          << infoWidth(numberCol("profit", "利润", 't', true), 120);
    return cols;
}

QCoro::Task<> GoodsTotalInfoForm::loadInfo() {
    QPointer<GoodsTotalInfoForm> self(this);
    const GoodsTotalModel::InfoArgs query{.goodsId = args_.goodsId, .startTime = args_.startTime, .endTime = args_.endTime};
    if (isPurchase()) {
        auto loading = model_.getGoodsPurchaseInfo(query);
        std::optional<GoodsPurInfoData> info = co_await loading;
        if (!self)
            co_return;
        purInfo_ = std::move(info);
    } else {
        auto loading = model_.getGoodsSaleInfo(query);
        std::optional<GoodsSaleInfoData> info = co_await loading;
        if (!self)
            co_return;
        saleInfo_ = std::move(info);
    }
    infoLoaded_ = true;
    rebuildFigures();
}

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
    while (QLayoutItem *item = figureRow_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (const auto &[label, value] : figures()) {
        auto *t = new SuperRichText(
            {MarkerText{QStringLiteral("┋"), {.fontSize = 13, .fontWeight = 700, .color = ThemeColor::text()}}},
            QStringLiteral("┋") + value + QStringLiteral("┋\n") + label,
            {.style = TextStyle{.fontSize = 12, .color = ThemeColor::hint(), .height = 1.5}, .textAlign = Qt::AlignCenter});
        t->setObjectName(label);
        figureRow_->addWidget(t);
    }
}

QCoro::Task<QList<FormRecord>> GoodsTotalInfoForm::loadPage(int page, int pageSize) {
    QPointer<GoodsTotalInfoForm> self(this);
    const GoodsTotalModel::HistoryArgs query{.goodsId = args_.goodsId,
                                             .page = page,
                                             .pageSize = pageSize,
                                             .startTime = args_.startTime,
                                             .endTime = args_.endTime};
    QList<FormRecord> records;
    if (isPurchase()) {
        auto loading = model_.getGoodsPurchaseHistory(query);
        const QList<GoodsPurHistoryData> rows = co_await loading;
        if (self)
            for (const GoodsPurHistoryData &r : rows)
                records << r.toJson();
    } else {
        auto loading = model_.getGoodsSaleHistory(query);
        const QList<GoodsSaleHistoryData> rows = co_await loading;
        if (self)
            for (const GoodsSaleHistoryData &r : rows)
                records << r.toJson();
    }
    co_return records;
}

void GoodsTotalInfoForm::openRow(const MosraRowPtr &row) {
    if (!row)
        return;
    QList<BillListItem> list;
    for (const MosraRowPtr &r : gridCtrl_->rows()) {
        const FormRecord m = gridRowMap(*r);
        list << BillListItem{infoInt(m, "id"), infoInt(m, "type_id")};
    }
    const FormRecord m = gridRowMap(*row);
    auto opening = FormRoutes::goBillForm(infoInt(m, "type_id"), {.billId = infoInt(m, "id"), .nextBillList = std::move(list)});
    Q_UNUSED(opening);
}
