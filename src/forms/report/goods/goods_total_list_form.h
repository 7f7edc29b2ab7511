#pragma once

#include "forms/report/report_frame.h"
#include "model/goods_total_model.h"

#include <qcoro/qcorotask.h>

class DateScopeCombo;
class SearchEditor;

// Purchases ("进货") or sales (any other kind) per goods over a period, searched
// and narrowed by the goods report filter; a double click opens the goods' totals.
class GoodsTotalListForm : public ReportFrame {
    Q_OBJECT
public:
    // `todayOnly` true: the period starts as today.
    explicit GoodsTotalListForm(QString totalType, std::optional<bool> todayOnly = std::nullopt,
                                QWidget *parent = nullptr);

    static constexpr const char *kLayoutKey = "goods_total_list_form";

    const QString &totalType() const { return totalType_; }
    bool isPurchase() const { return totalType_ == QStringLiteral("进货"); }
    static QString headingOf(const QString &totalType) { return QStringLiteral("货品") + totalType + QStringLiteral("统计"); }
    QString heading() const { return headingOf(totalType_); }
    GoodsTotalModel &model() { return model_; }
    FormGridController *gridController() const { return controller(); }
    DateScopeCombo *dateCombo() const { return dates_; }
    SearchEditor *searchEditor() const { return search_; }
    QWidget *filterButton() const { return filterButton_; }

    QCoro::Task<> openFilter();
    void openRow(const MosraRowPtr &row);

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    // The whole selection's totals and row count, told beside its first page.
    template <class Data>
    void showWholeOf(const Data &data);
    FormGridColumns buildColumns() const;

    QString totalType_;
    GoodsTotalModel model_;
    QString searchText_;
    DateScopeCombo *dates_ = nullptr;
    SearchEditor *search_ = nullptr;
    QWidget *filterButton_ = nullptr;
};
