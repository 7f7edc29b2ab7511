/*
 * Loads one partner's bills from report/statement/detail and lays them out as workbook rows.
 * loadPageList returns a page to its caller and leaves billList alone, while loadBillList fills
 * billList page after page; exportExcel runs that load before it builds the rows. Both loads
 * overwrite the same summary figures. The loading flag keeps a second whole load or an export from
 * starting, but loadPageList neither checks nor sets it. Code that resumes after a reply must test
 * life_ before it touches a member.
 */
#include "model/statement_model.h"

#include "network/dio_utils.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/ui_service.h"

#include <QSet>

namespace statement_model {
namespace {

// A missing figure becomes an invalid QVariant, which keeps it apart from a real 0.
QVariant numberCell(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(); }
QVariant textCell(const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); }

// The writer adds no row for an empty list: a blank row holds one empty cell.
const QVariantList kBlank{QVariant()};

// Both ends count: 13 and 16 are money types, 12, 17 and a missing id are not. sheetRows uses this
// to choose the column of a line's total.
bool isMoneyType(std::optional<int> typeId) { return typeId && *typeId >= 13 && *typeId <= 16; }

// A missing id, an id without a configuration and a configuration without a name all give an empty
// string.
QString typeNameOf(std::optional<int> typeId) {
    if (!typeId)
        return QString();
    const auto it = Firm::billConfigList.constFind(*typeId);
    return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
}

} // namespace
} // namespace statement_model


// The period starts out as the last 365 days: 365 × 86400 = 31536000 seconds.
StatementModel::StatementModel(int id, std::optional<QString> partnerName)
    : startTime(Clock::now().addSecs(-31536000)), endDate(Clock::now()), tpId(id),
      name(partnerName.value_or(QString())) {}

void StatementModel::takeSummary(const StatementDetailData &data) {
    using namespace statement_model;
    // These three stay optional, so a figure absent from the reply ends as an empty cell. currDebt
    // alone falls back to 0 and is rounded to the configured decimals.
    prevDebt = data.prevDebt;
    currTotal = data.currTotal;
    currMoney = data.currMoney;
    currDebt = roundTo(data.currDebt.value_or(0.0), Firm::config->decimalTotal.get());
}

QueryParams StatementModel::pageParams(int p, int size) const {
    using namespace statement_model;
    QueryParams q;
    q.set(QStringLiteral("page"), p);
    q.set(QStringLiteral("page_size"), size);
    q.set(QStringLiteral("group_key"), QStringLiteral("none"));
    // Sent just when true; without it the parameter is absent rather than false.
    if (hasGoods)
        q.set(QStringLiteral("has_goods"), true);
    q.set(QStringLiteral("start_date"), timeToStr(startTime));
    q.set(QStringLiteral("end_date"), timeToStr(endDate));
    q.set(QStringLiteral("tp_id"), tpId);
    return q;
}

QList<StatementDetailDataBillList> StatementModel::withGoodsRows(const QList<StatementDetailDataBillList> &bills) {
    using namespace statement_model;
    QList<StatementDetailDataBillList> out;
    for (const StatementDetailDataBillList &bill : bills) {
        out << bill;
        for (const StatementDetailDataBillListDetail &line : bill.detail) {
            StatementDetailDataBillList row;
            row.id = bill.id;
            row.code = line.code;
            row.date = line.name;
            row.qty = line.qty;
            row.finalTotal = line.total;
            row.cashMoney = line.cash;
            // A missing total or cash counts as 0: total 120 with cash 50 gives a debt of 70, and
            // total 120 without cash gives 120.
            row.debtMoney = line.total.value_or(0) - line.cash.value_or(0);
            out << row;
        }
    }
    return out;
}

QCoro::Task<QList<StatementDetailDataBillList>> StatementModel::loadPageList(int p, int size) {
    using namespace statement_model;
    FetchArgs args{.url = QStringLiteral("report/statement/detail"), .getParam = pageParams(p, size),
                   .limitTimeOut = false};
    // Taken before the wait, because life_ itself is gone once the model is destroyed.
    const std::weak_ptr<char> life = life_;
    auto fetching = DioUtils::instance().fetch<StatementDetailEntity>(std::move(args));
    const auto reply = co_await fetching;
    const std::optional<StatementDetailData> data = reply.payload();
    // This test comes before takeSummary and hasGoods, which use the model. The caller gets the
    // same empty list for a closed model, a reply without data and a page without bills.
    if (life.expired() || !data)
        co_return QList<StatementDetailDataBillList>();
    takeSummary(*data);
    const QList<StatementDetailDataBillList> bills = data->billList.value_or(QList<StatementDetailDataBillList>());
    co_return hasGoods ? withGoodsRows(bills) : bills;
}

QCoro::Task<bool> StatementModel::loadBillList() {
    using namespace statement_model;
    // page, noMore and billList are shared, so two runs at once would mix their pages.
    if (loading)
        co_return false;
    billList.clear();
    page = 1;
    noMore = false;
    loading = true;
    UiService::showLoading(QStringLiteral("正在加载..."));
    const std::weak_ptr<char> life = life_;
    bool whole = true;
    while (!noMore) {
        QueryParams q;
        q.set(QStringLiteral("page"), page);
        q.set(QStringLiteral("page_size"), pageSize);
        if (hasGoods)
            q.set(QStringLiteral("has_goods"), true);
        q.set(QStringLiteral("start_date"), timeToStr(startTime));
        q.set(QStringLiteral("end_date"), timeToStr(endDate));
        q.set(QStringLiteral("tp_id"), tpId);
        q.set(QStringLiteral("desc"), QStringLiteral("date"));
        q.set(QStringLiteral("group_key"), QStringLiteral("none"));
        FetchArgs args{.url = QStringLiteral("report/statement/detail"), .getParam = std::move(q), .limitTimeOut = false};
        auto fetching = DioUtils::instance().fetch<StatementDetailEntity>(std::move(args));
        const auto reply = co_await fetching;
        // The model is gone here, so loading is not reset and no member is read; the notice is
        // closed through a static call.
        if (life.expired()) {
            UiService::closeLoading();
            co_return false;
        }
        const std::optional<StatementDetailData> data = reply.payload();
        if (!reply.ok() || !data) {
            // Half a statement is no statement.
            billList.clear();
            whole = false;
            break;
        }
        // Every page carries the summary, so the figures end as those of the last page taken.
        takeSummary(*data);
        QList<StatementDetailDataBillList> bills = data->billList.value_or(QList<StatementDetailDataBillList>());
        // sheetRows writes a group block for a bill with a group key; emptying the keys leaves a
        // plain list of bills in the workbook.
        for (StatementDetailDataBillList &b : bills)
            b.groupKey = QString();
        // With a page size of 20, 45 bills arrive as 20, 20 and 5, and the 5 ends the loop. 40
        // bills need a third request, which comes back empty.
        noMore = bills.size() < pageSize;
        billList << bills;
        ++page;
    }
    // Only the notice this load opened: a failure's toast stays.
    UiService::closeLoading();
    // Reached after success and after a refused page alike, so a failed load does not block the
    // next one.
    loading = false;
    co_return whole;
}

QCoro::Task<> StatementModel::exportExcel() {
    using namespace statement_model;
    // This must precede the change of pageSize: a running load compares its pages with it, and a
    // full page of 20 would look short against 9999 and end that load early.
    if (loading)
        co_return;
    pageSize = 9999;
    auto loadingAll = loadBillList();
    // False also covers a model destroyed during the load, so the members below are read only
    // while it still exists.
    if (!co_await loadingAll)
        co_return;
    auto exporting = ExcelModel::exportExcelFile(workbookName(), workbookRows());
    co_await exporting;
}

QString StatementModel::workbookName() const { return workbookName(name, startTime, endDate); }

QString StatementModel::workbookName(const QString &partner, const QDateTime &start, const QDateTime &end) {
    return partner + timeToStr(start) + QStringLiteral("至") + timeToStr(end) + QStringLiteral("对账单.xlsx");
}

ExcelModel::Rows StatementModel::workbookRows() const {
    // The sheet borrows billList by pointer for the length of this call. notes stays false, which
    // gives seven columns, A to G.
    return sheetRows({.name = name,
                      .start = startTime,
                      .end = endDate,
                      .tradeLabel = tradeLabel,
                      .payLabel = payLabel,
                      .prevDebt = prevDebt,
                      .currTotal = currTotal,
                      .currMoney = currMoney,
                      .currDebt = currDebt,
                      .bills = &billList,
                      .hasGoods = hasGoods});
}

ExcelModel::Rows StatementModel::sheetRows(const StatementSheet &sheet) {
    using namespace statement_model;
    ExcelModel::Rows rows;
    rows << QVariantList{sheet.name, timeToStr(sheet.start) + QStringLiteral("至") + timeToStr(sheet.end)
                                         + QStringLiteral("对账单")};
    rows << kBlank;
    rows << QVariantList{QStringLiteral("上期欠款"), QStringLiteral("本期") + sheet.tradeLabel,
                         QStringLiteral("本期") + sheet.payLabel, QStringLiteral("累计欠款")};
    rows << QVariantList{numberCell(sheet.prevDebt), numberCell(sheet.currTotal), numberCell(sheet.currMoney),
                         sheet.currDebt};
    rows << kBlank;
    QVariantList heads{QStringLiteral("日期"), QStringLiteral("编号"), QStringLiteral("项目"), QStringLiteral("数量"),
                       QStringLiteral("金额"), sheet.payLabel, QStringLiteral("欠款")};
    if (sheet.notes)
        heads << QStringLiteral("摘要") << QStringLiteral("备注");
    rows << heads;
    // Without bills the sheet still has its six head rows, column titles included.
    if (!sheet.bills)
        return rows;
    // Group titles already written. A title that comes back later in the list gets no second
    // block, even if other groups stood between.
    QSet<QString> groups;
    for (const StatementDetailDataBillList &bill : *sheet.bills) {
        const QString group = bill.groupKey.value_or(QString());
        if (!group.isEmpty() && !groups.contains(group)) {
            groups.insert(group);
            rows << kBlank;
            // The group's sums are read from its first bill, not added up here. Sums of 300 and
            // 180 give a debt of 120.
            rows << QVariantList{group, QString(), QString(), QString(), numberCell(bill.sumFinalTotal),
                                 numberCell(bill.sumCashMoney),
                                 bill.sumFinalTotal.value_or(0) - bill.sumCashMoney.value_or(0)};
            rows << kBlank;
        }
        QVariantList row{textCell(bill.date),         typeNameOf(bill.typeId),        textCell(bill.code),
                         numberCell(bill.qty),        numberCell(bill.finalTotal),    numberCell(bill.cashMoney),
                         numberCell(bill.debtMoney)};
        if (sheet.notes)
            row << textCell(bill.summary) << textCell(bill.comment);
        rows << row;
        if (!sheet.hasGoods)
            continue;
        for (const StatementDetailDataBillListDetail &line : bill.detail) {
            // The leading empty cells set the column: a money line's total falls under F, the
            // payLabel column, while a goods line has its quantity under D and its total under E.
            if (isMoneyType(bill.typeId))
                rows << QVariantList{QString(), textCell(line.code), textCell(line.name), QString(), QString(),
                                     numberCell(line.total)};
            else
                rows << QVariantList{QString(), textCell(line.code), textCell(line.name), numberCell(line.qty),
                                     numberCell(line.total)};
        }
    }
    return rows;
}
