/*
 * Lists money received and paid, grouped by shop, account and day as three check boxes decide. The
 * period and the three flags are the shared state: the controls change them and reload, and
 * loadPage reads them afresh for each request. setFlag also keeps the visible columns in step with
 * the grouping. Opening a row hands its account to FinanceDetailForm, narrowed to the row's day
 * and shop where the list is grouped by them.
 */
#include "forms/report/finance/finance_cash_form.h"

#include "forms/base/master_list_parts.h"
#include "forms/report/finance/finance_columns.h"
#include "forms/report/finance/finance_detail_form.h"
#include "model/finance_model.h"
#include "util/date_utils.h"
#include "util/num_util.h"
#include "util/theme.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>

namespace finance_cash_form {
namespace {

namespace fc = finance_columns;

// The date column starts hidden because grpDate_ starts false; the two defaults have to agree, as
// only setFlag brings them together later.
FormGridColumns cashColumns() {
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    *cols << fc::text("shop_name", "店铺名称", 180) << fc::text("subject_code", "科目编号", 70)
          << fc::text("subject_name", "账户名称", 120) << fc::text("bill_date", "日期", 110, true)
          << fc::amount("receipt_total", "收入", 100) << fc::amount("pay_total", "支出", 100);
    // balances of different days or accounts do not add up
    auto balance = fc::amount("balance", "结余", 120);
    balance->showTotal = false;
    *cols << balance;
    return cols;
}

} // namespace
} // namespace finance_cash_form

using namespace finance_cash_form;

// The period starts at the beginning of the day 30 days back: opened on 31 March, it starts on 1
// March.
FinanceCashForm::FinanceCashForm(RouteArgs moduleArgs, QWidget *parent)
    : ReportFrame(QStringLiteral("账户收支统计"), QStringLiteral("用于查询近期每个店铺现金，微信等收支状况"), parent),
      moduleArgs_(std::move(moduleArgs)), start_(TimeUtils::dayStart(Clock::now().addDays(-30))),
      end_(TimeUtils::dayEnd()) {
    master_lists::paintGround(this);
    column()->setSpacing(5);
    QPointer<FinanceCashForm> self(this);
    addToHead(textView(QStringLiteral("时间范围："), TST::body()), Qt::AlignVCenter);
    addToHead(new DateScopeCombo({.begin = start_,
                                  .end = end_,
                                  .count = 6,
                                  .onChanged = reloadOnPeriod(start_, end_)}));
    head()->addSpacing(15);
    // The flag comes as a pointer to member, so one lambda serves three boxes. The inner callback
    // outlives the constructor and therefore copies flag and fields, while this outer one may
    // capture by reference.
    const auto box = [&](const char *name, const char *title, bool FinanceCashForm::*flag, QStringList fields) {
        auto *b = new ExCheckBox({.value = this->*flag,
                                  .onChanged =
                                      [self, flag, fields](bool on) {
                                          if (self)
                                              self->setFlag(self.data()->*flag, on, fields);
                                      },
                                  .title = textView(QString::fromUtf8(title), TST::body())});
        b->setObjectName(QLatin1String(name));
        addToHead(b);
        head()->addSpacing(10);
        return b;
    };
    shopBox_ = box("grpShop", "统计店铺", &FinanceCashForm::grpShop_, {QStringLiteral("shop_name")});
    // The account takes up two columns, code and name, which must come and go together.
    subjectBox_ = box("grpSub", "统计账户", &FinanceCashForm::grpSub_,
                      {QStringLiteral("subject_code"), QStringLiteral("subject_name")});
    dateBox_ = box("grpDate", "统计日期", &FinanceCashForm::grpDate_, {QStringLiteral("bill_date")});
    head()->addSpacing(10);
    build({.columns = cashColumns(),
           .query = pagesOf(this, &FinanceCashForm::loadPage),
           .layoutKey = QStringLiteral("finance_cash_form"),
           .pageSize = kPageSize,
           .onOpenRow = [self](const MosraRowPtr &row) {
               if (self)
                   self->openRow(row);
           }});
}

QCoro::Task<QList<FormRecord>> FinanceCashForm::loadPage(int page, int pageSize) {
    // Period and flags are copied before the wait, so a change made meanwhile cannot mix into this
    // request.
    FinanceModel::CashListArgs args{.startTime = start_,
                                    .endTime = end_,
                                    .grpShop = grpShop_,
                                    .grpSub = grpSub_,
                                    .grpDate = grpDate_,
                                    .page = page,
                                    .pageSize = pageSize};
    QPointer<FinanceCashForm> self(this);
    auto loading = FinanceModel::getCashListPage(std::move(args));
    const ReportPage<CashListData> reply = co_await loading;
    // The sums and the count cover the whole result, not one page, so they are taken from page 1
    // alone and later pages leave them standing. The rows below need no member and are returned
    // even if the form is gone.
    if (self && page == 1 && reply.count)
        self->setWhole(reply.sums, *reply.count);
    QList<FormRecord> records;
    records.reserve(reply.rows.size());
    for (const CashListData &row : reply.rows)
        records.append(row.toJson());
    co_return records;
}

// flag refers to one of the form's own members. It has to be set before the reload, since loadPage
// builds its request from it.
void FinanceCashForm::setFlag(bool &flag, bool on, const QStringList &fields) {
    flag = on;
    for (const QString &f : fields)
        controller()->showOrHideColumn(f, on);
    reload();
}

void FinanceCashForm::openRow(const MosraRowPtr &row) {
    namespace fc = finance_columns;
    if (!row)
        return;
    // Only a row with neither income nor expense is ignored; 100 in and 100 out still opens, with
    // a total of 0.
    const double in = fc::numOf(*row, "receipt_total"), out = fc::numOf(*row, "pay_total");
    // a row of no account (统计账户 off) has no ledger to open
    if ((in == 0 && out == 0) || !grpSub_ || fc::textOf(*row, "subject_code").isEmpty())
        return;
    FinanceTotalData subject;
    subject.subjectName = fc::textOf(*row, "subject_name");
    subject.subjectCode = fc::textOf(*row, "subject_code");
    subject.shopId = fc::intOf(*row, "shop_id");
    subject.total = NumUtil::subtract(in, out);
    std::optional<QDateTime> start, end;
    if (grpDate_) {
        // The first ten characters are the ISO date: "2024-03-05 00:00:00" becomes "2024-03-05".
        // The ledger then runs from the start to the end of that one day.
        const QDate day = QDate::fromString(fc::textOf(*row, "bill_date").left(10), Qt::ISODate);
        start = TimeUtils::dayStart(QDateTime(day, QTime(0, 0)));
        end = TimeUtils::dayEnd(QDateTime(day, QTime(0, 0)));
    }
    // Without grouping by shop a row spans several shops, so none is passed and the ledger covers
    // them all.
    const std::optional<int> shop = grpShop_ ? std::optional<int>(fc::intOf(*row, "shop_id")) : std::nullopt;
    FinanceDetailForm::open(subject, start, end, shop, moduleArgs_);
}
