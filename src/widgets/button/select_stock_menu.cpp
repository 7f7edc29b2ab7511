/*
 * Shows a list of warehouses as a drop-down of their names and reports the id of the entry picked.
 * list_ and index_ hold the state, and the menu is a throwaway view that rebuild() makes from
 * them. Swapping the list does not call onSelected_; a pick from the menu does.
 */
#include "widgets/button/select_stock_menu.h"

#include "widgets/tabBar/text_tab_bar.h"

#include <QHBoxLayout>

SelectStockMenu::SelectStockMenu(QList<WhseData> list, std::function<void(int)> onSelected, QWidget *parent)
    : QWidget(parent), list_(std::move(list)), onSelected_(std::move(onSelected)) {
    setFixedWidth(kWidth);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void SelectStockMenu::setList(QList<WhseData> list) {
    // The id is read before list_ is replaced, because the old index may point at another
    // warehouse in the new list.
    const std::optional<int> chosen =
        index_ >= 0 && index_ < list_.size() ? list_[index_].id : std::nullopt;
    list_ = std::move(list);
    index_ = 0;
    for (int i = 0; i < list_.size(); ++i)
        if (list_[i].id == chosen)
            index_ = i;
    rebuild();
}

void SelectStockMenu::rebuild() {
    QStringList names;
    for (const WhseData &w : list_)
        names << w.name.value_or(QString());
    if (menu_) {
        // It may be the menu whose choice is running: let it finish.
        menu_->hide();
        menu_->deleteLater();
    }
    menu_ = new MenuButton({.texts = names,
                            .selectIndex = index_,
                            .onSelected =
                                [this](int i) {
                                    // The index is checked against list_ as it is at the moment of
                                    // the pick.
                                    if (i < 0 || i >= list_.size())
                                        return;
                                    index_ = i;
                                    if (onSelected_)
                                        onSelected_(list_[i].id.value_or(0));
                                },
                            .alignment = Qt::AlignRight | Qt::AlignVCenter});
    menu_->setObjectName(QStringLiteral("stockMenu"));
    layout()->addWidget(menu_);
}
