#pragma once

#include "entity/report/goods_jxc_list_entity.h"
#include "forms/report/report_frame.h"

#include <QDateTime>
#include <QWidget>
#include <qcoro/qcorotask.h>


// "进销存详情" of one goods over a period: its twelve figures (as the caller
// had them, then as a reload finds them), and the bill lines behind them,
// each opening its bill.
class GoodsJxcInfoForm : public ReportFrame {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    GoodsJxcInfoForm(GoodsJxcListData jxcData, QDateTime startDate, QDateTime endDate, QWidget *parent = nullptr);

    // Opens the tab "<name>进销存详情" of the goods.
    static QCoro::Task<> open(GoodsJxcListData jxcData, QDateTime startDate, QDateTime endDate);

    const GoodsJxcListData &jxcData() const { return jxcData_; }
    QDateTime startDate() const { return startDate_; }
    QDateTime endDate() const { return endDate_; }

    // The bill lines again, and the figures as the summary now has them.
    void reload() override;

    // The twelve header figures: label and text, in their order.
    static QList<QPair<QString, QString>> figures(const GoodsJxcListData &d);

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void openRow(const MosraRowPtr &row);
    QWidget *header();
    QCoro::Task<> refreshFigures();

    GoodsJxcListData jxcData_;
    const QDateTime startDate_, endDate_;
    QWidget *header_ = nullptr;
    int figuresAsked_ = 0;
};
