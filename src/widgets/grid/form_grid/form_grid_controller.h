#pragma once

#include "network/reply_list.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_types.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class MosraCell;
class MosraGridStateManager;
class OverlayEntrySheet;
class QWidget;

// A record as the service delivers it: field name → value, in the server's order.
using FormRecord = nlohmann::ordered_json;
using FormGridColumns = std::shared_ptr<QList<MosraColumnPtr>>;
using FormGridLoader = std::function<QCoro::Task<QList<FormRecord>>(int page, int pageSize)>;
// A page as the reply holds it (DioUtils::fetch<ReplyList>): a long list's
// rows are made from the parsed reply, with no record per row.
using FormGridReplyLoader = std::function<QCoro::Task<ReplyList>(int page, int pageSize)>;
using FormGridRowMenuBuilder = std::function<QList<QWidget *>(const MosraRowPtr &row)>;

inline const QString kFormGridRowNumberField = QStringLiteral("grid_form_column_row_number");
inline const QString kFormGridModifyField = QStringLiteral("grid_form_column_modify");
inline const QString kFormGridDelField = QStringLiteral("grid_form_column_del");
inline const QString kFormGridTopField = QStringLiteral("grid_form_column_top");
inline const QString kFormGridCheckField = QStringLiteral("grid_form_column_check");

// Every cell of the row as a record again (hidden record columns included).
FormRecord gridRowMap(const MosraRow &row);
// A record value as a cell value and back.
QVariant formRecordValue(const FormRecord &value);
// The same cell value from a value of a parsed reply.
QVariant formRecordValue(const kelvo::JsonDomValue &value);
FormRecord formCellJson(const QVariant &value);

struct FormGridControllerInit {
    std::function<void()> onRefreshed{};
    std::function<void()> onRefresh{};
    FormGridColumns columns{};
    QWidget *context = nullptr;
    bool isBillGrid = false;
    FormGridLoader loadData{};
    FormGridReplyLoader loadReply{}; // when set, pages come from it instead of loadData
    int pageSize = 50;
    FormGridRowMenuBuilder rowMenuBuilder{};
    QString saveConfigKey{};
    MosraGridStateManager *stateManager = nullptr;
};

// The long-lived half of a form grid: paging, rows from records and back,
// focus, the saved column layout, the right-click menu and the export.
class FormGridController : public QObject {
    Q_OBJECT
public:
    explicit FormGridController(QObject *parent = nullptr);
    ~FormGridController() override;

    void init(FormGridControllerInit args);

    // Loads the next page, or the first after clearing every row.
    QCoro::Task<> buildGridData(bool refresh = true);
    QList<MosraRowPtr> buildRows(const ReplyList &records) const;
    QList<MosraRowPtr> buildRows(const QList<FormRecord> &records) const { return buildRows(ReplyList(records)); }
    MosraRowPtr buildRow(const FormRecord &record, int number) const;

    // The rows passing the current filters, in grid order.
    QList<MosraRowPtr> rows() const;
    void appendRows(const QList<FormRecord> &records);
    void insertRows(const QList<FormRecord> &records, int index = 0);
    void updateRow(const FormRecord &record, MosraRowPtr row = {});
    // Many rows rewritten at once (each from its record, as updateRow), one repaint.
    void updateRows(const QList<std::pair<FormRecord, MosraRowPtr>> &updates);
    void deleteRow(const QList<MosraRowPtr> &rows);
    MosraRowPtr buildEmptyRow(const FormRecord &values) const;

    void showOrHideColumn(const QString &field, bool show);
    // Hides the column now and after every layout saved, leaving its entry of
    // the stored layout as it was (a layout key shared by forms that differ in it).
    void pinHidden(const QString &field);
    void clearSelected();

    void setFocus(std::optional<int> columnIndex = std::nullopt);
    void moveToCell(MosraCell *cell, int rowIdx);
    void setFocusCell(const QString &field, const MosraRowPtr &row);

    // The column dialog; true when a layout was saved.
    QCoro::Task<bool> configGridColumnData(bool onlyPrintConfig = false);
    // An entry of the right-click menu (the forms' own entries look the same).
    static QWidget *menuEntry(const QString &text, std::function<void()> action);
    // The grid's secondary-tap (and long-press) handler.
    void onRightClickGrid(const MosraGridOnRowSecondaryTapEvent &event);
    // The sheet rows of "导出excel": what the grid shows, as it shows it.
    // The columns the export writes, in grid order.
    QList<MosraColumnPtr> exportColumns() const;
    QList<QVariantList> exportRows() const;
    void exportExcel();
    // The footer's text of a column, set by the grid that shows the sums: the
    // export then ends in the total row.
    void setFooterText(std::function<QString(const MosraColumn &)> text) { footerText_ = std::move(text); }
    // The export's file name without ".xlsx".
    void setExportName(QString name) { exportName_ = std::move(name); }

    MosraGridStateManager *stateManager() const { return stateManager_; }
    const QList<MosraColumnPtr> &columns() const;
    const FormRecord &columnConfig() const { return columnConfig_; }
    OverlayEntrySheet *menuSheet() const { return menuSheet_; }
    int page() const { return page_; }
    int pageSize() const { return pageSize_; }
    bool isLastPage() const { return isLastPage_; }
    bool isLoading() const { return isLoading_; }
    bool isInited() const { return isInited_; }
    bool isBillGrid() const { return isBillGrid_; }
    const QString &saveConfigKey() const { return saveConfigKey_; }

    // What the page being loaded held of the service's records, when its rows
    // are not one a record (a record expanding into several rows, or none):
    // the last page is judged by it. The loader tells it before it returns.
    void setPageRecords(int count) { pageRecords_ = count; }
    // Tests: the records a reply holds at the least for its rows to be made
    // unread, their cells made when first read (a few thousand by default).
    static void setRowsUnreadFromForTest(qsizetype records);

    // Writes the changed columns into the stored layout and rebuilds the grid.
    void saveColumnConfig(const QList<MosraColumnPtr> &changed);

private:
    struct RowShape;
    RowShape rowShape() const;
    static MosraRowPtr buildRow(const RowShape &shape, const FormRecord &record, int number);
    static MosraRowPtr buildRow(const RowShape &shape, const kelvo::JsonDomValue &record, int number);
    class SliceSource;
    // Makes the records' rows slice by slice (see MosraRowSliceMaker); rows
    // made unread hold `records` (a long list's, when not merely pointed to).
    std::function<std::function<MosraRowPtr(qsizetype)>(qsizetype, qsizetype, bool)>
    rowMaker(std::shared_ptr<const ReplyList> records) const;
    void applyColumnConfig();
    void addRecordColumns(const ReplyList &records);
    void renumberFrom(int position);
    bool hasRowNumberColumn() const;
    QWidget *buildMenu(const QList<QWidget *> &extra);

    MosraGridStateManager *stateManager_ = nullptr;
    FormGridReplyLoader loadGridData_{}; // the form's loader, records or reply
    FormGridColumns columns_{};
    FormRecord columnConfig_ = FormRecord::object();
    QString saveConfigKey_{};
    QStringList pinnedHidden_{};
    OverlayEntrySheet *menuSheet_;
    QPointer<QWidget> context_{};
    FormGridRowMenuBuilder rowMenuBuilder_{};
    std::function<void()> onRefresh_{}, onRefreshed_{};
    std::function<QString(const MosraColumn &)> footerText_{};
    QString exportName_ = QStringLiteral("grid_export");
    int page_ = 1;
    int pageSize_ = 50;
    bool isLastPage_ = false;
    std::optional<int> pageRecords_;
    bool isLoading_ = false;
    bool refreshPending_ = false; // a reload asked while a page loaded
    bool sysColumnsAdded_ = false;
    bool isInited_ = false;
    bool isBillGrid_ = false;
};
