#pragma once

#include "entity/base/customer_label_entity.h"
#include "entity/base/label_group_entity.h"
#include "util/pub_class.h"
#include "util/state_page/info_page_state.h"

#include <QList>

class ExButton;
class QVBoxLayout;

// The firm's label groups as chips: tapping chooses, a long press deletes or
// renames, groups and labels are added on the spot. Closes with the chosen
// labels, or with nothing.
class InfoLabelPage : public InfoPageState {
    Q_OBJECT
public:
    explicit InfoLabelPage(QList<CustomerLabelData> labelList, QWidget *parent = nullptr);

    QList<PubSelectItem> selectList;
    QList<LabelGroupData> groupList;
    bool loaded() const { return loaded_; }

    bool chosen(int labelId) const;
    void toggle(int labelId, const QString &name);
    ExButton *chip(const QString &name) const;
    QWidget *addChip(const QString &group) const;
    QWidget *addGroupButton() const { return addGroup_; }

    QCoro::Task<> labelMenu(int labelId);
    QCoro::Task<> deleteLabel(int labelId);
    QCoro::Task<> renameLabel(int labelId);
    QCoro::Task<> addLabels(QString group);
    QCoro::Task<> addLabel(QString group, QString name);
    QCoro::Task<> addGroup();

protected:
    QString title() override { return QStringLiteral("客户属性"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    void onSaveInfo() override;

private:
    void rebuild();
    LabelGroupDataLabelList *label(int labelId, LabelGroupData **group = nullptr);

    QList<CustomerLabelData> labelList_;
    bool loaded_ = false;
    QWidget *body_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    QWidget *addGroup_ = nullptr;
};
