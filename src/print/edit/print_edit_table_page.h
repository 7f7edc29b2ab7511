#pragma once

#include "entity/other/prt_field_entity.h"
#include "model/print/print_row.h"

#include <QList>
#include <QObject>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ExButton;
class ExCheckBox;
class ExIconButton;
class QScrollArea;
class QVBoxLayout;
class WrapLayout;

// The fields the table's last layout used (its columns, then the level
// fields); the catalogue marks them.
class SelectFieldListProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QList<PrintFieldPtr> fieldList;
    void setFieldList(const QList<PrintFieldPtr> &levelFields, const QList<PrintFieldPtr> &tableFields, bool refresh = false);

Q_SIGNALS:
    void changed();
};

// "打印表格编辑": one table row of a template laid out against the example
// goods, its columns picked from the catalogue and formatted with the tool
// bar, its style, borders and header. Confirmed, it closes with the row.
class PrintEditTablePage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 1000;
    // `groups` belongs to the template editor and outlives this window.
    PrintEditTablePage(QList<PrtFieldData> *groups, PrintRowPtr row, int rowOrder, QWidget *parent = nullptr);

    void setTableStyle(TableStyle style);
    const PrintRowPtr &row() const { return row_; }
    SelectFieldListProvider &provider() { return provider_; }
    ExIconButton *confirmButton() const { return confirm_; }
    QList<ExCheckBox *> styleBoxes() const { return styles_; }
    // The shown tool buttons in order, and one by its tooltip (null when hidden).
    QList<ExIconButton *> toolButtons() const { return tools_; }
    ExIconButton *toolButton(const QString &tooltip) const;
    ExButton *catalogueButton(qint64 fieldId) const { return fieldButtons_.value(fieldId); }
    QWidget *previewColumn() const { return column_; }

    void confirm();

private:
    void redraw();
    void rebuildTools();
    void rebuildCatalogue();
    void relayOut(bool refresh = true);
    void tapField(int group, int field);
    QCoro::Task<> _updateTitleName(int group, int field);
    QCoro::Task<> deleteColumn();
    QCoro::Task<> renameSelected();

    QList<PrtFieldData> *groups_;
    PrintRowPtr row_;
    bool isNew_;
    SelectFieldListProvider provider_;
    ExIconButton *confirm_ = nullptr;
    QList<ExCheckBox *> styles_;
    QWidget *stylesRow_ = nullptr;
    QScrollArea *preview_ = nullptr;
    QWidget *column_ = nullptr;
    QWidget *toolBar_ = nullptr;
    WrapLayout *toolLayout_ = nullptr;
    QList<ExIconButton *> tools_;
    QVBoxLayout *catalogueBox_ = nullptr;
    QWidget *catalogue_ = nullptr;
    QHash<qint64, ExButton *> fieldButtons_;
};
