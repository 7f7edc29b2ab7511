#pragma once

#include "entity/base/goods_class_entity.h"
#include "entity/other/sys_goods_class_entity.h"
#include "entity/mall/mall_selection_entity.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <QString>

class QVBoxLayout;
class TextTabBar;

// One row of the class picker. Attribute types are rows of kind 1 whose id is
// the type id negated, so they never meet a value id; their values carry it as parent.
struct SelectionClassItem {
    QString name;
    QString sub; // after the name, "┋…┋" small and grey
    int kind = 0; // 0 goods class, 1 attribute, 2 system class
    int id = 0;
    QString space; // the indent
    int parId = 0;
    int sonCount = 0;
    bool expand = false;
    bool same(const SelectionClassItem &o) const { return id == o.id && kind == o.kind; }
};

// "分类选择": goods classes, system classes and attribute values for the
// mall's category page, in three tabs. It hands back the ticked rows in the
// order they were ticked, or nothing when closed otherwise.
class SelectionClassPage : public InfoPageState {
    Q_OBJECT
public:
    explicit SelectionClassPage(QList<MallSelectionDataL> entries, QWidget *parent = nullptr);

    const QList<SelectionClassItem> &selected() const { return selected_; }
    const QList<SelectionClassItem> &rows() const { return visible_; }
    int kind() const { return kind_; }
    bool ready() const { return ready_; }
    bool loading() const { return loading_ > 0; }
    TextTabBar *tabBar() const { return tabs_; }
    // The line of a shown row, by its name and kind ("row:<kind>:<name>").
    QWidget *line(const QString &name, int kind = -1) const;
    QWidget *checkOf(const QString &name, int kind = -1) const;
    QWidget *clearButton() const { return clear_; }
    QWidget *saveButton() const { return save_; }

    QCoro::Task<QList<SelectionClassItem>> loadChildren(int parId, int kind);
    QCoro::Task<> selectTab(int kind);
    QCoro::Task<> expand(int index);
    QCoro::Task<> toggle(int index);
    QCoro::Task<> clearAll();
    void save();

protected:
    QString title() override { return QStringLiteral("分类选择"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override { save(); }

private:
    bool isSelected(const SelectionClassItem &row) const;
    qsizetype indexOf(const SelectionClassItem &row) const;
    void collapse(qsizetype index);
    void redraw();

    QList<SelectionClassItem> selected_;
    QList<SelectionClassItem> visible_;
    QList<SelectionClassItem> cache_;
    QList<SysGoodsClassData> sysClasses_;
    int kind_ = 0;
    int generation_ = 0; // a tab's late answer is dropped
    int loading_ = 0;
    bool ready_ = false;
    TextTabBar *tabs_ = nullptr;
    QVBoxLayout *lines_ = nullptr;
    QWidget *clear_ = nullptr;
    QWidget *save_ = nullptr;
};
