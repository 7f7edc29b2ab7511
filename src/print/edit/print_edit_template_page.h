#pragma once

#include "entity/other/prt_field_entity.h"
#include "model/print/print_row.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ClickItem;
class PrintRowWidget;
class ExIconButton;
class QScrollArea;
class QVBoxLayout;

// "模板编辑": the current template's rows as they print on its paper, the
// paper menu, an insert button before every row and after the last, each row
// opened in its own editor, the name and bill types, and "保存". The window
// closes with the save's code; left otherwise it closes with nothing.
class PrintEditTemplatePage : public QWidget {
    Q_OBJECT
public:
    explicit PrintEditTemplatePage(int billTypeId, QWidget *parent = nullptr);

    QCoro::Task<> loadPrtFieldList();
    // Groups whose first field is a table field go to the table editor, the
    // rest (an empty group too) to the text editor, in the server's order.
    void buildFieldList(const QList<PrtFieldData> &list);
    // Opens row `index`'s editor, or with none offers the kinds of a new row.
    QCoro::Task<> goSelectPageType(std::optional<int> index, int rowOrder);

    // A bill type's name from the firm's settings; its number when it has none.
    static QString billTypeName(int typeId);

    const QString &templateName() const { return name_; }
    const QList<int> &billTypeIds() const { return typeIds_; }
    const QString &billTypeNames() const { return typeNames_; }
    QList<PrtFieldData> &textGroups() { return textGroups_; }
    QList<PrtFieldData> &tableGroups() { return tableGroups_; }
    int fieldLoads() const { return fieldLoads_; }

    ExIconButton *saveButton() const { return save_; }
    ExIconButton *closeButton() const { return close_; }
    ExIconButton *paperButton() const { return paper_; }
    ClickItem *nameItem() const { return nameItem_; }
    ClickItem *typeItem() const { return typeItem_; }
    QWidget *paperColumn() const { return column_; }
    QWidget *paperMark() const { return mark_; }
    QList<ExIconButton *> insertButtons() const { return inserts_; }
    QList<ExIconButton *> rowButtons() const { return rowButtons_; }

private:
    void rebuildPreview();
    void rebuildItems();
    void choosePaper();
    void setPaper(int index);
    QCoro::Task<> editName();
    QCoro::Task<> editBillTypes();
    QCoro::Task<> save();
    QCoro::Task<> addRow(int rowOrder);
    void setTypes(const QList<int> &ids);

    int billTypeId_;
    QString name_;
    QList<int> typeIds_;
    QString typeNames_ = QStringLiteral("全部");
    QList<PrtFieldData> fieldList_;
    QList<PrtFieldData> textGroups_;
    QList<PrtFieldData> tableGroups_;
    int fieldLoads_ = 0;
    bool saving_ = false;

    ExIconButton *save_ = nullptr;
    ExIconButton *close_ = nullptr;
    ExIconButton *paper_ = nullptr;
    QWidget *mark_ = nullptr;
    QVBoxLayout *markBox_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *column_ = nullptr;
    QVBoxLayout *itemsBox_ = nullptr;
    ClickItem *nameItem_ = nullptr;
    ClickItem *typeItem_ = nullptr;
    QList<ExIconButton *> inserts_;
    QList<ExIconButton *> rowButtons_;
    // What the preview shows, to repaint in place when only cells changed.
    struct Shown {
        PrintRowPtr row;
        qint64 order = 0;
        QString image;
        bool operator==(const Shown &) const = default;
    };
    QList<Shown> shown_;
    QString shownPaper_;
    double shownWidth_ = -1;
    QList<PrintRowWidget *> rowViews_;
};
