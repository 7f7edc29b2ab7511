#pragma once

#include "entity/base/sku_group_entity.h"
#include "util/pub_class.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class TextController;
class TextEditor;
class QGridLayout;

// "你选择了：" + the caption over one centred line per choice; the index of the
// line chosen, none when closed otherwise.
QCoro::Task<std::optional<int>> showItemMenu(QString caption, QStringList choices);

// The editor of one colour or size group: its items as rows of names, and its
// name. Closes with true after an accepted save.
class SkuInfoPage : public InfoPageState {
    Q_OBJECT
public:
    SkuInfoPage(SkuGroupData group, InfoAction action, int typeId, QString typeName, QWidget *parent = nullptr);

    // Opens the editor in a floating window (`height` none: the default size);
    // true when it saved.
    static QCoro::Task<bool> open(SkuGroupData group, InfoAction action, int typeId, QString typeName,
                                  std::optional<double> height = std::nullopt);

    struct SkuNameEditField {
        std::optional<int> id;
        TextController *name = nullptr;
    };

    const QList<SkuNameEditField> &rows() const { return rows_; }
    const SkuGroupData &group() const { return group_; }
    TextEditor *rowEditor(int index) const;
    void appendRow();
    // The sheet of a row's action button.
    QCoro::Task<> rowMenu(int index);
    QCoro::Task<bool> save();

protected:
    QCoro::Task<> loadData() override;
    QString title() override;
    QWidget *buildBody() override;
    void onSaveInfo() override;

private:
    void redrawRows();
    QWidget *rowCell(int index);
    void moveToTop(int index);

    SkuGroupData group_;
    InfoAction action_;
    int typeId_;
    QString typeName_;
    QList<SkuNameEditField> rows_;
    QPointer<QWidget> rowsBox_;
    QList<QPointer<TextEditor>> editors_;
    QPointer<QWidget> add_;
    bool saving_ = false;
};
