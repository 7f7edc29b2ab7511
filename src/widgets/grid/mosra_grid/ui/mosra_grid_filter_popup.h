#pragma once

#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_types.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QObject>
#include <QPointer>

class ModalRoute;
class MosraGrid;
class MosraGridStateManager;

// The composite filter: a grid's filter rows as a small grid of their own
// (column, filter type, search value) in a modal dialog. Rows are added,
// edited and removed there, and every change filters the calling grid at
// once. Opening it shows it; it lives until its dialog closes.
class MosraGridFilterPopup : public QObject {
    Q_OBJECT
public:
    // From a filter field, a filtered column's title mark or F3; with no
    // filter yet the pop-up starts with one row for `calledColumn`, its
    // value being edited.
    static MosraGridFilterPopup *open(MosraGrid *grid, const MosraColumnPtr &calledColumn);
    ~MosraGridFilterPopup() override;

    ModalRoute *route() const;
    MosraGridStateManager *popupStateManager() const { return popup_; }

    // The pop-up grid's columns for the calling grid: "column" (all columns,
    // then every visible column open to filtering, in display order), "type"
    // (the eight filter types) and "value".
    static QList<MosraColumnPtr> makeColumns(const MosraGridStateManager &grid);

    static constexpr double width = 600;
    static constexpr double height = 450;

private:
    MosraGridFilterPopup(MosraGridStateManager &grid, QList<MosraRowPtr> rows, bool createdNew);

    void onLoaded(const MosraGridOnLoadedEvent &event);
    void onPopupChanged();
    void applyFilter();
    void addRow();
    void removeRows();
    void clearRows();

    QPointer<MosraGridStateManager> grid_;
    QPointer<MosraGridStateManager> popup_;
    QPointer<ModalRoute> route_;
    QList<MosraRowPtr> rows_;
    QList<MosraRowPtr> seen_;
    bool createdNew_ = false;
};
