#pragma once

#include "forms/report/report_frame.h"
#include "model/goods_total_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QHBoxLayout;

struct GoodsTotalInfoFormArgs {
    QString totalType; // "进货", else sales
    int goodsId = 0;
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<QString> photo;
    std::optional<QDateTime> startTime; // none: no lower bound
    std::optional<QDateTime> endTime;
};

// One goods' purchases or sales over a period: its totals over the bill lines
// behind them; a double click opens a line's bill.
class GoodsTotalInfoForm : public ReportFrame {
    Q_OBJECT
public:
    explicit GoodsTotalInfoForm(GoodsTotalInfoFormArgs args, QWidget *parent = nullptr);

    // Opens it as the tab "GoodsTotalInfoForm" titled name + kind + "详情".
    static QCoro::Task<> open(GoodsTotalInfoForm *form, const QString &name);

    const GoodsTotalInfoFormArgs &args() const { return args_; }
    bool isPurchase() const { return args_.totalType == QStringLiteral("进货"); }
    FormGridController *gridController() const { return controller(); }
    const std::optional<GoodsSaleInfoData> &saleInfo() const { return saleInfo_; }
    const std::optional<GoodsPurInfoData> &purInfo() const { return purInfo_; }
    bool infoLoaded() const { return infoLoaded_; }
    // The figures' texts as shown, label → value.
    QList<std::pair<QString, QString>> figures() const;

    void openRow(const MosraRowPtr &row);

    // The figures and the bill lines again.
    void reload() override;

private:
    QCoro::Task<> loadInfo();
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    FormGridColumns buildColumns() const;
    void rebuildFigures();

    GoodsTotalInfoFormArgs args_;
    GoodsTotalModel model_;
    std::optional<GoodsSaleInfoData> saleInfo_;
    std::optional<GoodsPurInfoData> purInfo_;
    bool infoLoaded_ = false;
    int infoAsked_ = 0;
    QHBoxLayout *figureRow_ = nullptr;
};
