#pragma once

#include "entity/mall/mall_category_entity.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class TextTabBar;

// One line of the category picker. Attribute types carry their id negated,
// so that a type never equals a value id.
struct CategoryItem {
    QString name;
    int id = 0;
    QString space; // drawn before the name: four spaces a level
    int parId = 0;
    int sonCount = 0;
    bool expand = false; // its children were inserted
};

// Picks the category of a category block: a goods class, an attribute value or
// a system class, in three tabs. It works on its own copy of the record and
// hands it back on confirm; closed otherwise the editor's record stays as it was.
class SelectCateGoryPage : public QWidget {
    Q_OBJECT
public:
    explicit SelectCateGoryPage(MallCategoryEntity record, QWidget *parent = nullptr);

    // The picker in a dialog frame; the chosen record, none when closed otherwise.
    static QCoro::Task<std::optional<MallCategoryEntity>> open(MallCategoryEntity record);

    const MallCategoryEntity &record() const { return record_; }
    const QList<CategoryItem> &items() const { return items_; }
    TextTabBar *tabBar() const { return tabs_; }
    // The line of an entry, by its shown name.
    QWidget *line(const QString &name) const;
    QWidget *confirmButton() const { return confirm_; }
    bool loading() const { return loading_ > 0; }

    QCoro::Task<> loadData();
    QCoro::Task<QList<CategoryItem>> loadCategoryChild(int parId);
    QCoro::Task<> selectTab(int tab);
    QCoro::Task<> onSelectCategory(int index);
    void confirm();

private:
    void redraw();

    MallCategoryEntity record_;
    QList<CategoryItem> items_;
    int generation_ = 0; // a tab's late reply is dropped
    int loading_ = 0;
    TextTabBar *tabs_ = nullptr;
    QWidget *list_ = nullptr;
    QVBoxLayout *lines_ = nullptr;
    QWidget *confirm_ = nullptr;
};
