#pragma once

#include "entity/report/statement_detail_entity.h"
#include "network/query_params.h"
#include "model/excel/excel_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// A statement's workbook: its head, its bills and how they are written.
struct StatementSheet {
    QString name;
    QDateTime start;
    QDateTime end;
    QString tradeLabel; // "应收"/"应付" after "本期"
    QString payLabel;
    std::optional<double> prevDebt;
    std::optional<double> currTotal;
    std::optional<double> currMoney;
    double currDebt = 0;
    const QList<StatementDetailDataBillList> *bills = nullptr;
    bool hasGoods = false;
    bool notes = false; // each bill's "summary" under H and "comment" under I
};

// One partner's statement of account over a period: its bills a grid page at a
// time or whole (for the workbook), and the four summary figures of the last load.
class StatementModel {
public:
    StatementModel(int tpId, std::optional<QString> name);
    StatementModel(const StatementModel &) = delete;
    StatementModel &operator=(const StatementModel &) = delete;

    int page = 1;
    int pageSize = 20;
    bool noMore = false;
    bool loading = false;
    bool hasGoods = false;
    QDateTime startTime;
    QDateTime endDate;
    int tpId = 0;
    QString name;
    QString payLabel;
    QString tradeLabel;
    std::optional<double> prevDebt = 0.0;
    std::optional<double> currTotal = 0.0;
    std::optional<double> currMoney = 0.0;
    double currDebt = 0;
    QList<StatementDetailDataBillList> billList;

    // The query of a grid page, as sent.
    QueryParams pageParams(int page, int pageSize) const;
    // One grid page; with goods lines each bill is followed by its goods rows.
    QCoro::Task<QList<StatementDetailDataBillList>> loadPageList(int page, int pageSize);
    // The whole statement into billList, page after page until one comes back
    // short; false when a page failed (billList is then empty) or a load already runs.
    QCoro::Task<bool> loadBillList();
    // Loads the whole statement and hands its workbook to the user; nothing
    // while a load runs or when the load failed (its toast says why).
    QCoro::Task<> exportExcel();

    // A bill followed by a row per goods line: its bill's id, the goods code,
    // the goods name under "date", the line's figures and its debt.
    static QList<StatementDetailDataBillList> withGoodsRows(const QList<StatementDetailDataBillList> &bills);
    // The sheet of billList: the head rows, the column row, then per bill its
    // group block, its row and, with goods lines, its goods rows.
    ExcelModel::Rows workbookRows() const;
    // name + start + "至" + end + "对账单.xlsx".
    QString workbookName() const;
    // The sheet's rows: the head, the column row, then per bill its group
    // block (the first bill of a group title), its row and its goods rows.
    static ExcelModel::Rows sheetRows(const StatementSheet &sheet);
    static QString workbookName(const QString &name, const QDateTime &start, const QDateTime &end);

private:
    void takeSummary(const StatementDetailData &data);
    // Expires with the model: a reply that arrives after its form has closed
    // must not write into the freed model.
    std::shared_ptr<char> life_ = std::make_shared<char>();
};
