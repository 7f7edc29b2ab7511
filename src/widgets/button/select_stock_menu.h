#pragma once

#include "entity/base/whse_entity.h"

#include <QList>
#include <QWidget>
#include <functional>

class MenuButton;

// The warehouse menu of the reports: 140 wide, the first entry shown at the
// start, the chosen warehouse's id reported.
class SelectStockMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 140;

    SelectStockMenu(QList<WhseData> list, std::function<void(int)> onSelected, QWidget *parent = nullptr);

    // A new list (the warehouses arrived): the entry chosen stays shown when
    // the list still holds it, else the first.
    void setList(QList<WhseData> list);
    const QList<WhseData> &list() const { return list_; }
    MenuButton *menu() const { return menu_; }
    int chosenIndex() const { return index_; }

private:
    void rebuild();
    QList<WhseData> list_;
    std::function<void(int)> onSelected_;
    MenuButton *menu_ = nullptr;
    int index_ = 0;
};
