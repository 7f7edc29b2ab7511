#pragma once

#include "widgets/grid/mosra_grid/manager/mosra_grid_hooks.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QLineEdit>
#include <QPointer>
#include <optional>

class MosraGrid;
class MosraGridStateManager;
class QKeyEvent;

// The one-line editor over the current cell of a text, integer or decimal
// column. It commits while the user types: every change of its text that
// differs from the cell's value goes into the cell at once.
// Whether an editor of the grid keeps a key from the window's shortcuts: the
// keys that type, move and edit text do; a chord with Alt, Ctrl or Meta is
// the window's (a dialog's Alt+S), unless it copies, cuts, pastes, undoes or
// selects.
bool mosraEditorKeepsKey(const QKeyEvent &e);

class MosraCellEditor : public QLineEdit, public MosraTextEditingController {
    Q_OBJECT
public:
    enum class Status { init, changed, updated };

    MosraCellEditor(MosraGrid *grid, MosraGridStateManager &sm, MosraCell *cell, MosraColumnPtr column,
                    MosraRowPtr row);
    ~MosraCellEditor() override;

    MosraCell *cell() const { return cell_; }
    Status status() const { return status_; }
    // The editor's bottom-left corner in window coordinates.
    std::optional<QPointF> offset() const;

    // MosraTextEditingController: text the grid writes is not filtered.
    QString text() const override { return QLineEdit::text(); }
    void setText(const QString &text) override;

    // Keeps, of a new text, what the column's kind allows.
    static QString filterText(const MosraColumn &column, const QString &oldText, const QString &newText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;

private:
    void handleOnChanged(const QString &text);
    bool handleKey(QKeyEvent *e); // true: the grid took it
    bool moveHorizontal(QKeyEvent *e) const;
    void restoreText();
    void focusListener();

    MosraGrid *grid_;
    MosraGridStateManager &sm_;
    MosraCell *cell_;
    MosraColumnPtr column_;
    MosraRowPtr row_;
    QVariant startValue_;
    Status status_ = Status::init;
    QString lastText_;
    bool programmatic_ = false;
    bool inKey_ = false, textChangedInKey_ = false, caretMovedInKey_ = false;
};

// The one-line field of the column filter row being typed in; the row
// itself is painted, and this field stands over the column's band only
// while it has focus.
class MosraColumnFilterEditor : public QLineEdit {
    Q_OBJECT
public:
    MosraColumnFilterEditor(MosraGrid *grid, MosraGridStateManager &sm);

    const MosraColumnPtr &column() const { return column_; }
    void bind(const MosraColumnPtr &column, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void sendChange(const QString &text);
    void leave(bool escape);

    MosraGrid *grid_;
    MosraGridStateManager &sm_;
    MosraColumnPtr column_;
};
