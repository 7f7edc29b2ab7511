/*
 * Builds one partner's statement tab, with bills, running balance, summary, print lines and
 * workbook rows. StatementModel holds the period, the goods switch and the period's figures; the
 * head controls write to it first and then call reload. loadPage asks the model for a page, works
 * out the balance after each bill, moves the figures of goods rows to separate "line_" fields and
 * ends with redraw. The column helpers read those fields back through figureOf, so both kinds of
 * row show their figures in the same columns. balance_ carries over from one page to the next, so
 * pages have to be loaded in order.
 */
#include "forms/report/statement/statement_detail_form.h"

#include "model/bill/bill_list_item.h"
#include "json/json_convert.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/text_style.h"
#include "util/theme.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/date_selector.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace statement_detail_form {
namespace {

constexpr const char *kLayoutKey = "statement_detail_form";
constexpr int kExcelIcon = 0xE6A8;
// A goods row keeps its figures apart, so the footer and the print add bill rows only.
constexpr const char *kLinePrefix = "line_";
// These are the fields loadPage moves aside for goods rows. They have to match the fields given to
// figureColumn: a figure column missing here gets no "line_" twin, and figureOf then returns an
// empty value for its goods rows.
const char *const kFigures[] = {"qty", "final_total", "cash_money", "debt_money", "balance"};

// Decimal places for quantities or for money. It falls back to 2 both when the firm's settings are
// not loaded and when the setting itself is unset.
int places(bool qty) {
    if (!Firm::config)
        return 2;
    const auto &p = qty ? Firm::config->decimalQty : Firm::config->decimalTotal;
    return p.isSet() ? *p : 2;
}

// A goods row has no type and gets an empty name. The null test has to come first, because toInt()
// on a null variant gives 0, which would then be looked up as a bill type. A type missing from the
// list also gives an empty name.
QString typeNameOf(const QVariant &typeId) {
    if (typeId.isNull())
        return QString();
    const auto it = Firm::billConfigList.constFind(typeId.toInt());
    return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
}

// The figure of a cell; a goods row (no bill type) keeps its own under "line_" + field.
QVariant figureOf(const MosraCell &c, const QString &field) {
    // The row's type_id decides, not the cell's own value. A bill row whose figure is null
    // therefore stays null and does not fall through to the "line_" field.
    const MosraCell *type = c.row().cell(QStringLiteral("type_id"));
    if (type && !type->value().isNull())
        return c.value();
    const MosraCell *line = c.row().cell(QLatin1String(kLinePrefix) + field);
    return line ? line->value() : QVariant();
}

// Builds a right-aligned figure column that counts in the footer. With sign set, zeros are shown
// and the number carries its sign; without it, zeros are left blank. The formatter goes through
// figureOf because on a goods row the cell's own value is null. It captures the field name by
// value, since it outlives this call.
MosraColumnPtr figureColumn(const char *field, const char *title, double width, bool qty, bool sign = false) {
    auto c = MosraColumn::make({.title = QString::fromUtf8(title),
                                .field = QLatin1String(field),
                                .type = MosraColumnType::decimal(
                                    {.decimalPoint = places(qty), .emptyZero = !sign, .showSign = sign}),
                                .width = width,
                                .textAlign = MosraColumnTextAlign::right});
    c->showTotal = true;
    const QString name = QLatin1String(field);
    c->formatter = [name](const MosraCell &cell) -> QVariant { return figureOf(cell, name); };
    return c;
}

QString debtText(const QVariant &v) {
    return roundToTotal(v.isNull() ? 0.0 : v.toDouble(), {.sign = true});
}

// Draws the debt cell itself, because colour and size depend on the sign: above zero takes the
// accent colour, below zero the gift colour at 13.6 px instead of 13, and zero the plain text
// colour. The value comes from figureOf, so goods rows are painted from their "line_" field, and a
// null is drawn as zero.
void paintDebt(QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
    if (!ctx.cell)
        return;
    const QVariant v = figureOf(*ctx.cell, QStringLiteral("debt_money"));
    const double d = v.isNull() ? 0.0 : v.toDouble();
    QFont f = p.font();
    setFontPx(f, d < 0 ? 13.6 : 13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(d > 0 ? KitColor::accent() : d < 0 ? KitColor::gift() : ThemeColor::text());
    p.drawText(box, int(Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine), debtText(v));
}

QWidget *divider() {
    auto *line = new DecoratedBox(nullptr, {.decoration = {.color = ThemeColor::divider()}});
    line->setFixedHeight(1);
    return line;
}

} // namespace
} // namespace statement_detail_form


FormGridColumns StatementDetailForm::buildColumns(const QString &payLabel) {
    using namespace statement_detail_form;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    auto type = MosraColumn::make({.title = QStringLiteral("单据"), .field = QStringLiteral("type_id"), .width = 80});
    type->formatter = [](const MosraCell &c) -> QVariant { return typeNameOf(c.value()); };
    *cols << type
          << MosraColumn::make({.title = QStringLiteral("单据编号"), .field = QStringLiteral("code"), .width = 120})
          << MosraColumn::make({.title = QStringLiteral("业务日期"), .field = QStringLiteral("date"), .width = 120})
          << figureColumn("qty", "数量", 100, true) << figureColumn("final_total", "金额", 120, false)
          << figureColumn("cash_money", "收款", 100, false);
    // At this point the last column is the cash_money one, whose title depends on the partner's
    // kind. This has to stay ahead of the append of debt and balance, or another column would be
    // renamed.
    cols->last()->title = payLabel;
    auto debt = figureColumn("debt_money", "欠款", 100, false, true);
    // Replaces the formatter set by figureColumn so that a missing debt reads as 0.0, in line with
    // paintDebt, which also draws a null as zero.
    debt->formatter = [](const MosraCell &c) -> QVariant {
        const QVariant v = figureOf(c, QStringLiteral("debt_money"));
        return v.isNull() ? QVariant(0.0) : v;
    };
    debt->cellPainter = paintDebt;
    auto balance = figureColumn("balance", "余额", 110, false, true);
    balance->showTotal = false; // a balance is a state, not a flow: it does not add up
    *cols << debt << balance;
    return cols;
}

StatementDetailForm::StatementDetailForm(const StatementListData &partner, QWidget *parent)
    : ReportFrame((partner.type.value_or(-1) == 1 ? QStringLiteral("客户") : QStringLiteral("供应商")) + QStringLiteral("：")
                      + partner.name.value_or(QString()),
                  QStringLiteral("期间的单据，每笔之后的余额"), parent),
      stm_(std::make_unique<StatementModel>(partner.id.value_or(0), partner.name)), type_(partner.type.value_or(-1)) {
    using namespace statement_detail_form;
    setObjectName(QStringLiteral("StatementDetailForm"));
    // The two words follow the partner's type: 1 gives the customer wording, 0 the supplier
    // wording, and another value leaves the model's own labels. This has to run before build,
    // which takes the pay label as a column title, and before redraw, which puts both words in the
    // summary.
    if (type_ == 1) {
        stm_->payLabel = QStringLiteral("收款");
        stm_->tradeLabel = QStringLiteral("销售");
    } else if (type_ == 0) {
        stm_->payLabel = QStringLiteral("付款");
        stm_->tradeLabel = QStringLiteral("进货");
    }
    // The callbacks below hold this guarded pointer instead of this. It turns null when the form
    // is destroyed, so a late call returns without touching members.
    QPointer<StatementDetailForm> self(this);
    addToHead(textView(QStringLiteral("时间范围："), TST::body()), Qt::AlignVCenter);
    dates_ = new TwoDateSelector({.begin = stm_->startTime,
                                  .end = stm_->endDate,
                                  .width = 95,
                                  .onChanged = [self](const std::optional<QDateTime> &b, const std::optional<QDateTime> &e) {
                                      if (!self)
                                          return;
                                      // An end of the range that comes back empty keeps the
                                      // model's present value. The selector is then set from the
                                      // model, so it shows the period that the reload asks for.
                                      if (b)
                                          self->stm_->startTime = *b;
                                      if (e)
                                          self->stm_->endDate = *e;
                                      self->dates_->setRange(self->stm_->startTime, self->stm_->endDate);
                                      self->reload();
                                  }});
    addToHead(dates_);
    goods_ = new ExCheckBox({.value = stm_->hasGoods,
                             .onChanged = [self](bool on) {
                                 if (!self)
                                     return;
                                 self->stm_->hasGoods = on;
                                 self->reload();
                             },
                             .title = textView(QStringLiteral("显示明细"), TST::body())});
    addToHead(goods_);
    export_ = new ExIconButton({.icon = kExcelIcon,
                                .text = textView(QStringLiteral("分享到Excel"), {.fontSize = 13, .color = KitColor::gift()}),
                                .onPressed = [self] {
                                    if (!self)
                                        return;
                                    const QString name = self->stm_->workbookName();
                                    auto exporting = self->exportExcel(name, self->exportLead());
                                    Q_UNUSED(exporting);
                                },
                                .infoStyle = ButtonInfoStyle::RIT,
                                .iconSize = 18,
                                .color = KitColor::gift()});
    export_->setObjectName(QStringLiteral("export"));
    addToHead(export_);
    column()->addWidget(divider());

    auto *sums = new QHBoxLayout;
    sums->setSpacing(20);
    // redraw puts each figure between two of these markers, which is how the figure gets the bold
    // style while its caption keeps the tip style. exportLead strips the same character, so a
    // change of marker has to be made in all three places.
    const QList<MarkerText> marks{{.marker = QStringLiteral("┋"), .style = TST::contentBold()}};
    // Four labels, one for each text in redraw, which pairs them by index. More labels than texts
    // would make redraw read past the end of its list.
    for (int i = 0; i < 4; ++i) {
        auto *t = new SuperRichText(marks, QString(), {.style = TST::tip(), .textAlign = i == 0 ? Qt::AlignLeft : Qt::AlignHCenter});
        summary_ << t;
        sums->addWidget(t, 1);
    }
    column()->addLayout(sums);

    build({.columns = buildColumns(stm_->payLabel.isEmpty() ? QStringLiteral("收款") : stm_->payLabel),
           .query = pagesOf(this, &StatementDetailForm::loadPage),
           .layoutKey = QString::fromLatin1(kLayoutKey),
           .exportName = stm_->name + QStringLiteral("对账单"),
           .pageSize = 200,
           .wholeFields = {QStringLiteral("code")},
           .onOpenRow = [self](const MosraRowPtr &row) {
               if (self)
                   self->openRow(row);
           },
           .subtitles = [self] { return self ? self->printLines() : QStringList(); }});
    // Fills the labels from the model as it now stands; loadPage calls redraw again once a page
    // has arrived.
    redraw();
}

// The partner is taken by value, so the coroutine keeps its own copy while it is suspended and
// does not depend on the caller's variable.
QCoro::Task<> StatementDetailForm::open(StatementListData partner) {
    using namespace statement_detail_form;
    const int type = partner.type.value_or(1);
    auto *form = new StatementDetailForm(partner);
    NewTabArgs tab{.title = partner.name.value_or(QString()) + QStringLiteral("对账明细"),
                   .arguments = nlohmann::ordered_json{{"tpType", type}}};
    auto opening = FormRoutes::newTab(form, QStringLiteral("StatementDetailForm"), std::move(tab));
    co_await opening;
}

QCoro::Task<QList<FormRecord>> StatementDetailForm::loadPage(int page, int pageSize) {
    using namespace statement_detail_form;
    // The form may be closed while the page is being fetched. After the co_await, self is tested
    // before any member is used, and a closed form yields an empty list.
    QPointer<StatementDetailForm> self(this);
    auto loading = stm_->loadPageList(page, pageSize);
    const QList<StatementDetailDataBillList> rows = co_await loading;
    QList<FormRecord> records;
    if (!self)
        co_return records;
    // Page 1 restarts the balance from the debt before the period, or from 0 if there is none;
    // later pages go on from where the previous one stopped. With an earlier debt of 100 and bills
    // of +50 and -30, the rows show 150 and then 120. The value is read after the reply, not
    // before the request.
    if (page == 1)
        balance_ = stm_->prevDebt.value_or(0.0);
    for (const StatementDetailDataBillList &r : rows) {
        FormRecord map = r.toJson();
        if (r.typeId) {
            // Rounding at each step keeps binary fractions from piling up: 0.1 + 0.2 is stored as
            // 0.3 at two places, not as 0.30000000000000004. A bill without a debt figure leaves
            // the balance as it was.
            balance_ = roundTo(balance_ + r.debtMoney.value_or(0.0), statement_detail_form::places(false));
            map["balance"] = balance_;
        } else {
            map["balance"] = nullptr;
        }
        // Every row carries the same keys (the grid's rows share one field list).
        for (const char *key : kFigures) {
            const std::string line = std::string(kLinePrefix) + key;
            if (r.typeId) {
                map[line] = nullptr;
            } else {
                map[line] = map[key];
                map[key] = nullptr; // adds nothing to the footer
            }
        }
        // Take a bill of quantity 5 with one goods row of quantity 5. The bill keeps qty 5 and
        // gets a null line_qty; the goods row gets a null qty and line_qty 5. Adding up qty
        // therefore gives 5, not 10.
        records << std::move(map);
    }
    // Each page's figures (a reload's too) reach the summary.
    redraw();
    co_return records;
}

QStringList StatementDetailForm::summaryTexts() const {
    using namespace statement_detail_form;
    QStringList out;
    for (const SuperRichText *t : summary_)
        out << t->text();
    return out;
}

// The order of these texts is the order of the labels from left to right. The second and third
// captions take their words from the model, so they differ between customers and suppliers.
void StatementDetailForm::redraw() {
    using namespace statement_detail_form;
    const StatementModel &m = *stm_;
    const QStringList texts{
        QStringLiteral("上期欠款：┋") + roundToTotal(m.prevDebt) + QStringLiteral("┋"),
        QStringLiteral("本期") + m.tradeLabel + QStringLiteral("：┋") + roundToTotal(m.currTotal) + QStringLiteral("┋"),
        QStringLiteral("本期") + m.payLabel + QStringLiteral("：┋") + roundToTotal(m.currMoney) + QStringLiteral("┋"),
        QStringLiteral("本期欠款：┋") + roundToTotal(m.currDebt) + QStringLiteral("┋")};
    for (int i = 0; i < summary_.size(); ++i)
        summary_[i]->setText(texts[i]);
}

QList<QVariantList> StatementDetailForm::exportLead() const {
    const StatementModel &m = *stm_;
    QVariantList summary;
    // The loop variable is a copy on purpose: remove() changes the string in place, and the labels
    // keep their markers. Reading the labels instead of the model makes the workbook repeat what
    // the screen shows.
    for (QString text : summaryTexts())
        summary << text.remove(QStringLiteral("┋"));
    return {{m.name, timeToStr(m.startTime) + QStringLiteral("至") + timeToStr(m.endDate) + QStringLiteral("对账单")},
            summary};
}

QStringList StatementDetailForm::printLines() const {
    using namespace statement_detail_form;
    const StatementModel &m = *stm_;
    return {QStringLiteral("时间：") + timeToStr(m.startTime) + QStringLiteral(" 至 ") + timeToStr(m.endDate),
            QStringLiteral("上期欠款：") + roundToTotal(m.prevDebt) + QStringLiteral("，本期") + m.tradeLabel
                + QStringLiteral("：") + roundToTotal(m.currTotal) + QStringLiteral("、本期") + m.payLabel
                + QStringLiteral("：") + roundToTotal(m.currMoney) + QStringLiteral("、本期欠款：")
                + roundToTotal(m.currDebt)};
}

// Opens the bill behind a row. A goods row carries its bill's id but no type, so the type is
// looked up among the grid's rows by that id. The same pass collects the bill rows, in grid order,
// as the list the bill form can step through. With bill 7, a goods row of bill 7 and bill 9,
// opening the goods row opens bill 7 with the list 7, 9.
void StatementDetailForm::openRow(const MosraRowPtr &row) {
    using namespace statement_detail_form;
    if (!row)
        return;
    // A bill's id as the service sent it; 0 (no bill) for a row without one.
    const auto idOf = [](const FormRecord &m) {
        const auto it = m.find("id");
        return it != m.end() && it->is_number_integer() ? it->get<int>() : 0;
    };
    const FormRecord map = gridRowMap(*row);
    const int id = idOf(map);
    if (!id)
        return;
    // A goods row stands for its bill: the bill's own row carries the type.
    int typeId = 0;
    QList<BillListItem> nav;
    for (const MosraRowPtr &r : controller()->rows()) {
        const FormRecord m = gridRowMap(*r);
        const auto t = m.find("type_id");
        if (t == m.end() || !t->is_number_integer())
            continue;
        const BillListItem item{.id = idOf(m), .typeId = t->get<int>()};
        // The first bill row with this id settles the type. The loop does not stop there, because
        // nav still needs the rows that follow.
        if (item.id == id && !typeId)
            typeId = item.typeId;
        nav << item;
    }
    // Without a bill row for this id among the grid's rows, the type is unknown and nothing opens.
    if (!typeId)
        return;
    GoBillArgs go{.billId = id, .nextBillList = nav};
    FormRoutes::goBillForm(typeId, std::move(go));
}
