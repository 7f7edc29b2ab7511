#pragma once

#include "entity/report/sale_trend_detail_entity.h"
#include "util/state_page/list_page_state.h"

#include <QDateTime>

// "明细账": the sales bills ("S") of a period, or the bills that brought money
// in it ("P"); a row opens its bill.
class SaleTrendDetailPage : public ListPageState<SaleTrendDetailData> {
    Q_OBJECT
public:
    SaleTrendDetailPage(QDateTime startTime, QDateTime endTime, QString type, QWidget *parent = nullptr);

    const QDateTime &startTime() const { return start_; }
    const QDateTime &endTime() const { return end_; }
    const QString &type() const { return type_; }
    // The bill type's name, empty when the firm has no configuration of it.
    static QString typeName(int typeId);

protected:
    QWidget *title() override;
    QWidget *buildListHead() override;
    QCoro::Task<std::optional<QList<SaleTrendDetailData>>> loadPageData(int page) override;
    QWidget *buildListItem(int index, const SaleTrendDetailData &row) override;
    void onPressedItem(const SaleTrendDetailData &row) override;

private:
    QDateTime start_, end_;
    QString type_;
};
