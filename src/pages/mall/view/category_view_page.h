/*
 * Declares the page that edits one category block on top of the info page base, which asks it for
 * a title, a body and header actions. The page keeps its own copy of the settings and the grid
 * size, and the read accessors expose that edited state before it is saved.
 */
#pragma once

#include "entity/mall/mall_category_entity.h"
#include "entity/mall/mall_home_entity.h"
#include "util/state_page/info_page_state.h"

#include <optional>

class ExIconButton;
class QGridLayout;
class ScopeIntEditor;

// "分类栏目": the category a category block shows, its name and its grid of
// goods, with a preview of the grid. Closes with true after a save.
class CategoryViewPage : public InfoPageState {
    Q_OBJECT
public:
    CategoryViewPage(MallCategoryEntity settings, std::optional<MallHomeData> block, QWidget *parent = nullptr);

    const MallCategoryEntity &settings() const { return settings_; }
    int goodsCols() const { return cols_; }
    int goodsRows() const { return rows_; }
    bool saving() const { return saving_; }
    ExIconButton *nameButton() const { return name_; }
    ExIconButton *pickButton() const { return pick_; }
    ScopeIntEditor *colsEditor() const { return colsEditor_; }
    ScopeIntEditor *rowsEditor() const { return rowsEditor_; }
    QWidget *preview() const { return preview_; }
    QWidget *saveButton() const { return save_; }

    QCoro::Task<> rename();
    QCoro::Task<> openPicker();
    QCoro::Task<> save();

protected:
    QString title() override { return QStringLiteral("分类栏目"); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    // The base class's save hook leads to the same save() as the header button, so saving_ covers
    // both ways in.
    void onSaveInfo() override { (void)save(); }

private:
    void redraw();
    void fillPreview();

    MallCategoryEntity settings_;
    std::optional<MallHomeData> block_;
    // The constructor overwrites both, keeping columns within 1 to 3 and rows within 1 to 6.
    int cols_ = 2;
    int rows_ = 1;
    bool saving_ = false;
    // These pointers stay null until buildBody() runs, and save_ until buildHeaderActions() does,
    // so their accessors can return null.
    QWidget *nameBox_ = nullptr;
    ExIconButton *name_ = nullptr;
    ExIconButton *pick_ = nullptr;
    ScopeIntEditor *colsEditor_ = nullptr;
    ScopeIntEditor *rowsEditor_ = nullptr;
    QWidget *preview_ = nullptr;
    QGridLayout *grid_ = nullptr;
    QWidget *save_ = nullptr;
};
