#pragma once

#include "entity/other/prt_field_entity.h"
#include "model/print/print_row.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ExButton;
class ExIconButton;
class QScrollArea;
class QVBoxLayout;

// The strip of a text row's fields in print order: each cell a share of the
// width by its "flex_value", the selected one framed. A press selects a cell,
// a press on the selected one edits it.
class FieldStrip : public QWidget {
    Q_OBJECT
public:
    FieldStrip(PrintRowPtr row, std::function<void(int)> onCell, QWidget *parent = nullptr);
    // The cells' places in the strip.
    QList<QRect> cellRects() const;
    // The text a cell shows.
    static QString cellText(const PrtTemplateDataRowField &field, int maxCharLength);
    QSize sizeHint() const override { return QSize(400, 60); }
    QSize minimumSizeHint() const override { return QSize(60, 60); }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    PrintRowPtr row_;
    std::function<void(int)> onCell_;
};

// "打印文本编辑": one text row of a template, its fields from the catalogue
// and the special items, formatted with the tool bar. The row is changed in
// place; saving puts a new row into the editor rows or lays an existing one
// out again. The window closes without a result.
class PrintEditFieldPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 844;
    // `groups` belongs to the template editor and outlives this window.
    PrintEditFieldPage(QList<PrtFieldData> *groups, PrintRowPtr row, int rowOrder, QWidget *parent = nullptr);

    const PrintRowPtr &row() const { return row_; }
    bool isNewRow() const { return isNew_; }
    ExIconButton *confirmButton() const { return confirm_; }
    FieldStrip *strip() const { return strip_; }
    QWidget *emptyBox() const { return empty_; }
    // The tool bar's buttons in order.
    QList<ExIconButton *> toolButtons() const { return tools_; }
    ExIconButton *toolButton(const QString &tooltip) const;
    // The catalogue's button of a field id, its badge ("" when not chosen).
    ExButton *catalogueButton(qint64 fieldId) const;
    QString badgeOf(qint64 fieldId) const;
    QList<ExIconButton *> specialButtons() const { return specials_; }

    void save();

private:
    void redraw();
    void rebuildCatalogue();
    void tapCell(int index);
    QCoro::Task<> editCell(PrintFieldPtr field);
    QCoro::Task<> deleteField();
    QCoro::Task<> addText();
    void addCatalogueField(const PrtFieldDataFieldList &f);
    void addSpecial(int kind);

    QList<PrtFieldData> *groups_;
    PrintRowPtr row_;
    bool isNew_;
    ExIconButton *confirm_ = nullptr;
    FieldStrip *strip_ = nullptr;
    QWidget *empty_ = nullptr;
    QList<ExIconButton *> tools_;
    QList<ExIconButton *> specials_;
    QVBoxLayout *catalogueBox_ = nullptr;
    QWidget *catalogue_ = nullptr;
    QHash<qint64, ExButton *> fieldButtons_;
    QHash<qint64, QString> badges_;
};
