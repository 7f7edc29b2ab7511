#pragma once

#include "model/goods_total_model.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class DateScopeCombo;
class FormGrid;
class SearchEditor;

// Purchases ("进货") or sales (any other kind) per goods over a period, searched
// and narrowed by the goods report filter; a double click opens the goods' totals.
class GoodsTotalListForm : public QWidget {
    Q_OBJECT
public:
    // `todayOnly` true: the period starts as today.
    explicit GoodsTotalListForm(QString totalType, std::optional<bool> todayOnly = std::nullopt,
                                QWidget *parent = nullptr);

    static constexpr const char *kLayoutKey = "goods_total_list_form";

    const QString &totalType() const { return totalType_; }
    bool isPurchase() const { return totalType_ == QStringLiteral("进货"); }
    QString heading() const { return QStringLiteral("货品") + totalType_ + QStringLiteral("统计"); }
    GoodsTotalModel &model() { return model_; }
    FormGridController *gridController() const { return gridCtrl_; }
    FormGrid *grid() const { return grid_; }
    DateScopeCombo *dateCombo() const { return dates_; }
    SearchEditor *searchEditor() const { return search_; }
    QWidget *filterButton() const { return filterButton_; }

    void reload();
    QCoro::Task<> openFilter();
    void openRow(const MosraRowPtr &row);

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    FormGridColumns buildColumns() const;

    QString totalType_;
    GoodsTotalModel model_;
    QString searchText_;
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    DateScopeCombo *dates_ = nullptr;
    SearchEditor *search_ = nullptr;
    QWidget *filterButton_ = nullptr;
};
