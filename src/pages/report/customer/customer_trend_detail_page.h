#pragma once

#include "entity/report/customer_trend_detail_entity.h"
#include "util/state_page/list_page_state.h"

#include <QDateTime>
#include <optional>

// "客户列表": the customers behind one figure (new, trading or dormant in a
// month or quarter, without trades for some days, birthdays within some days);
// a row opens the customer's statement.
class CustomerTrendDetailPage : public ListPageState<CustomerTrendDetailData> {
    Q_OBJECT
public:
    CustomerTrendDetailPage(QString dateType, QString date, QString type, QWidget *parent = nullptr);

    struct Period {
        std::optional<QDateTime> start, end;
    };
    // The period a figure covers, read as the page opens at `now`.
    static Period periodOf(const QString &dateType, const QString &date, const QDateTime &now);
    static QString kindWord(const QString &type);

    const std::optional<QDateTime> &startTime() const { return period_.start; }
    const std::optional<QDateTime> &endTime() const { return period_.end; }
    QString headText() const;

protected:
    QWidget *title() override;
    QWidget *buildListHead() override;
    QCoro::Task<std::optional<QList<CustomerTrendDetailData>>> loadPageData(int page) override;
    QWidget *buildListItem(int index, const CustomerTrendDetailData &row) override;
    void onPressedItem(const CustomerTrendDetailData &row) override;

private:
    QString dateType_, date_, type_;
    Period period_;
};
