#pragma once

#include "entity/base/goods_class_entity.h"
#include "model/goods_list_model.h"
#include "util/state_page/list_page_state.h"

#include <QList>
#include <optional>

class ExIconButton;
class SelectAllWidget;
class SuperRichText;
class TextEditor;

// Picks many goods of the catalogue at once (1 to 1,000) and closes with
// their ids; closed any other way it hands back nothing. Search, class, sort
// and filter live in a goods list model of its own, whose rows are the rows
// shown; every reload clears the selection first.
class MultiSelectGoodsPage : public ListPageBase {
    Q_OBJECT
public:
    explicit MultiSelectGoodsPage(QWidget *parent = nullptr);

    static constexpr int kMaxGoods = 1000;
    static constexpr int kSearchWaitMs = 200;

    // The page as a floating window: the ids picked, none when closed without.
    static QCoro::Task<std::optional<QList<int>>> open();

    GoodsListModel &model() { return model_; }
    const QList<GoodsListData> &rows() const { return model_.loadedGoods; }
    int rowCount() const override { return int(model_.loadedGoods.size()); }
    // Search-text changes whose wait has not ended.
    int searchCounter() const { return searchCounter_; }
    const std::optional<GoodsClassData> &chosenClass() const { return chosenClass_; }

    TextEditor *searchField() const { return search_; }
    ExIconButton *addButton() const { return add_; }
    ExIconButton *classButton() const { return class_; }
    ExIconButton *sortButton() const { return sort_; }
    ExIconButton *filterButton() const { return filter_; }
    SelectAllWidget *selectAllWidget() const { return selectAll_; }
    ExIconButton *saveButton() const { return save_; }
    SuperRichText *saveText() const { return saveText_; }
    // The text the save button shows for `count` chosen goods.
    static QString saveLabel(int count);

    // With `refresh` the selection is cleared before page 1 loads.
    QCoro::Task<> loadListData(bool refresh);
    void onSearchChanged(const QString &text);
    void toggleRow(int index);
    QCoro::Task<> toggleAll();
    QCoro::Task<> chooseClass();
    QCoro::Task<> chooseSort();
    QCoro::Task<> openFilter();
    QCoro::Task<> addGoods();
    QCoro::Task<> save();

protected:
    QWidget *title() override;
    QList<QWidget *> buildHeaderActions() override;
    QWidget *listContainer(QWidget *list) override;
    QWidget *buildListLastWidget() override;
    QWidget *buildItem(int index) override;
    QWidget *rowContent(int index) override;
    void pressRow(int index) override { toggleRow(index); }
    QCoro::Task<std::optional<int>> fetchPage(int page) override;
    void clearRows() override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void hideKeyboard();
    void redraw();
    void refreshBar();
    QWidget *buildBar();
    QWidget *buildBottom();
    void refreshSave();

    GoodsListModel model_;
    std::optional<GoodsClassData> chosenClass_;
    int searchCounter_ = 0;
    int reloads_ = 0; // a select-all count that comes after a reload is dropped
    bool saving_ = false;
    QWidget *bar_ = nullptr;
    TextEditor *search_ = nullptr;
    ExIconButton *add_ = nullptr;
    ExIconButton *class_ = nullptr;
    ExIconButton *sort_ = nullptr;
    ExIconButton *filter_ = nullptr;
    SelectAllWidget *selectAll_ = nullptr;
    ExIconButton *save_ = nullptr;
    SuperRichText *saveText_ = nullptr;
    QWidget *barHolder_ = nullptr;
    QWidget *bottom_ = nullptr;
};
