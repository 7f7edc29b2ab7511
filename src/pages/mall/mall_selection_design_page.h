#pragma once

#include "entity/mall/mall_selection_entity.h"
#include "util/state_page/info_page_state.h"

class QVBoxLayout;

// "分类页设计": the style of the mall's category page and its ordered
// classes. Saving waits for the stored design, so a failed load never
// overwrites it with an empty one; the tab stays open after a save.
class MallSelectionDesignPage : public InfoPageState {
    Q_OBJECT
public:
    explicit MallSelectionDesignPage(QWidget *parent = nullptr);

    const MallSelectionData &record() const { return record_; }
    bool loaded() const { return loaded_; }
    bool saving() const { return saving_; }
    QWidget *saveButton() const { return save_; }
    QWidget *styleButton(int style) const;
    QWidget *entryLine(int index) const;
    QWidget *addLine() const;
    static QString styleText(int style);

    QCoro::Task<> save();

protected:
    QString title() override { return QStringLiteral("分类页设计"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override { (void)save(); }

private:
    void redraw();
    QCoro::Task<> entryMenu(int index);
    QCoro::Task<> addClasses();

    MallSelectionData record_;
    bool loaded_ = false;
    bool saving_ = false;
    QVBoxLayout *rows_ = nullptr;
    QWidget *save_ = nullptr;
};
