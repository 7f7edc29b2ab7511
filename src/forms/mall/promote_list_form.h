#pragma once

#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <any>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AddBaseButton;
class CheckBoxList;
struct ShareListData;

// How a list form's rows are opened for editing.
enum class PromoteEditor {
    coupon, // the whole record; true back reloads page 1
    scheme, // the row's id; a record back is copied into the row, a new one reloads
    share,  // the share page for the row's goods, not awaited
};

// What differs between the promotion list forms.
struct PromoteListTable {
    QString title;
    QString subtitle;
    QString printTitle;
    QString layoutKey;
    bool statusFilter = false; // the coupon form's "类型："
    bool addButton = true;
    QList<ActionColumn> actions;
    std::function<FormGridColumns()> columns;
    // A page of records as rows; `status` is the coupon filter (2 elsewhere).
    std::function<QCoro::Task<QList<FormRecord>>(int page, int pageSize, int status)> load;
    // Empty where the form deletes nothing.
    std::function<QCoro::Task<bool>(std::optional<qint64> id)> remove;
    PromoteEditor editor = PromoteEditor::scheme;
    QString editorName; // the scheme editor's screen
};

// One paged grid of mall promotions with its head row; the forms differ only
// by their table.
class PromoteListForm : public QWidget {
    Q_OBJECT
public:
    explicit PromoteListForm(PromoteListTable table, QWidget *parent = nullptr);

    FormGrid *grid() const { return grid_; }
    FormGridController *controller() const { return gridCtrl_; }
    AddBaseButton *addButton() const { return add_; }
    CheckBoxList *statusList() const { return statusList_; }
    int status() const { return status_; }
    const PromoteListTable &table() const { return table_; }

    static const QStringList &statusLabels();

    QCoro::Task<> modifyRow(MosraRowPtr row);
    QCoro::Task<> addRecord();
    QCoro::Task<> deleteRow(MosraRowPtr row);
    void chooseStatus(int index);

    // A share row's goods ids: empty, "-" and non-positive parts are no goods.
    static QList<int> shareGoodsIds(const ShareListData &share);
    // What an editor closed with as a row map, when it is a saved scheme.
    static std::optional<FormRecord> savedRecord(const std::any &result);

private:
    PromoteListTable table_;
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    AddBaseButton *add_ = nullptr;
    CheckBoxList *statusList_ = nullptr;
    int status_ = 2;
};

// "优惠券管理"
class CouponListForm : public PromoteListForm {
    Q_OBJECT
public:
    explicit CouponListForm(QWidget *parent = nullptr);
};

// "限时折扣管理"
class LimitListForm : public PromoteListForm {
    Q_OBJECT
public:
    explicit LimitListForm(QWidget *parent = nullptr);
};

// "满额促销"
class ReachListForm : public PromoteListForm {
    Q_OBJECT
public:
    explicit ReachListForm(QWidget *parent = nullptr);
};

// "特价促销"
class SpecialListForm : public PromoteListForm {
    Q_OBJECT
public:
    explicit SpecialListForm(QWidget *parent = nullptr);
};

// "分享管理"
class ShareListForm : public PromoteListForm {
    Q_OBJECT
public:
    explicit ShareListForm(QWidget *parent = nullptr);
};

// The column tables of the forms.
namespace promote_columns {
FormGridColumns coupon();
FormGridColumns limit();
FormGridColumns reach();
FormGridColumns special();
FormGridColumns share();
} // namespace promote_columns
