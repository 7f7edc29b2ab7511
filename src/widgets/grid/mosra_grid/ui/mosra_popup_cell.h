#pragma once

#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_types.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QWidget>

class MosraGlyphButton;
class MosraGrid;
class MosraGridStateManager;
class QLineEdit;

// The editor of a select, date or time cell: a read-only field showing the
// cell's value and a button at its end; the value is chosen in a pop-up (a
// list of the items, a month calendar, hour and minute lists) and written
// into the cell through the grid.
class MosraPopupCell : public QWidget {
    Q_OBJECT
public:
    // Select columns edit here even when read-only (the list then does not
    // open); date and time columns only when not read-only.
    static bool showsFor(const MosraColumn &column);
    static MosraPopupCell *create(MosraGrid *grid, MosraGridStateManager &sm, MosraCell *cell, MosraColumnPtr column,
                                  MosraRowPtr row);
    ~MosraPopupCell() override;

    MosraCell *cell() const { return cell_; }
    QLineEdit *field() const { return field_; }
    MosraGlyphButton *button() const { return button_; }
    bool popupShown() const { return popupShown_; }

    // Opens the pop-up; a read-only column opens none.
    void openPopup();

protected:
    MosraPopupCell(MosraGrid *grid, MosraGridStateManager &sm, MosraCell *cell, MosraColumnPtr column,
                   MosraRowPtr row, char16_t glyph);

    virtual void showPopup() = 0;
    // The choice of a pop-up: none, or the value to store.
    void choose(const std::optional<QVariant> &value);
    // Every close of the pop-up, chosen or not, ends its showing.
    void popupClosed() { popupShown_ = false; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    MosraGrid *grid_;
    MosraGridStateManager &sm_;
    MosraCell *cell_;
    MosraColumnPtr column_;
    MosraRowPtr row_;

private:
    bool handleKey(QKeyEvent *e);

    QLineEdit *field_ = nullptr;
    MosraGlyphButton *button_ = nullptr;
    bool popupShown_ = false;
};

// A one-column list of the select column's items.
class MosraSelectCell final : public MosraPopupCell {
    Q_OBJECT
public:
    MosraSelectCell(MosraGrid *grid, MosraGridStateManager &sm, MosraCell *cell, MosraColumnPtr column, MosraRowPtr row);

    // The list's one column and its rows, one per item, as the pop-up shows them.
    const QList<MosraColumnPtr> &choiceColumns() const { return choiceColumns_; }
    const QList<MosraRowPtr> &choiceRows() const { return choiceRows_; }
    double choiceHeight() const;

private:
    void showPopup() override;
    void onLoaded(const MosraGridOnLoadedEvent &event);

    QString choiceField_;
    QList<MosraColumnPtr> choiceColumns_;
    QList<MosraRowPtr> choiceRows_;
};

// The month calendar of a date column.
class MosraDateCell final : public MosraPopupCell {
    Q_OBJECT
public:
    MosraDateCell(MosraGrid *grid, MosraGridStateManager &sm, MosraCell *cell, MosraColumnPtr column, MosraRowPtr row);

private:
    void showPopup() override;
};

