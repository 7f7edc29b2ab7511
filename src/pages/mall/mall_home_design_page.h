#pragma once

#include "entity/mall/mall_home_entity.h"
#include "util/state_page/list_page_state.h"

#include <QHash>
#include <QSet>
#include <QPointer>
#include <functional>

class MenuButton;
class QVBoxLayout;
class SuperRichText;

// The title bar of a block row with its menu, over the block's preview.
// Status 2 shows nothing, below 1 the bar alone, else the bar and the preview.
class TitleSwitchWidget : public QWidget {
    Q_OBJECT
public:
    TitleSwitchWidget(QWidget *title, int status, QWidget *preview, std::function<void()> onEdit,
                      std::function<void(int)> onStatus, QWidget *parent = nullptr);

    static const QStringList &menuTexts(); // "隐藏" … "修改"; the index is the code

    int status() const { return status_; }
    // Shows another status (a failed change taken back).
    void setStatus(int status);
    MenuButton *menu() const { return menu_; }
    QWidget *preview() const { return preview_; }
    QWidget *bar() const { return bar_; }
    // What a menu choice does.
    QCoro::Task<> choose(int code);

private:
    int status_;
    QWidget *bar_ = nullptr;
    QWidget *preview_ = nullptr;
    MenuButton *menu_ = nullptr;
    std::function<void()> onEdit_;
    std::function<void(int)> onStatus_;
};

// "首页设计": the mall home page's blocks, each under a title bar with a menu
// and drawn as the shop shows it; blocks are hidden, shown, deleted, moved,
// added and edited from here.
class MallHomeDesignPage : public ListPageState<MallHomeData> {
    Q_OBJECT
public:
    explicit MallHomeDesignPage(QWidget *parent = nullptr);
    ~MallHomeDesignPage() override;

    static constexpr const char *kTitle = "首页设计";
    // The add menu's types in their order, with their texts.
    static const QList<std::pair<int, QString>> &addTypes();

    // The row view of a block id, when built.
    TitleSwitchWidget *rowOf(int blockId) const;
    // Row views built since the page opened (a reload reuses the unchanged ones).
    int rowsBuilt() const { return built_; }
    QWidget *addBox() const { return addBox_; }
    SuperRichText *footHint() const { return hint_; }
    QWidget *footLink() const { return link_; }
    QWidget *refreshButton() const { return refresh_; }
    QWidget *shareButton() const { return share_; }
    // Preview width: the list's width − 20.
    double previewWidth() const;

    QCoro::Task<> addMoreWidget();
    // Adds a block of `type` (no block) or edits `block`; reloads after a change.
    QCoro::Task<> goToViewPage(int type, std::optional<MallHomeData> block);
    QCoro::Task<> updateWidgetShow(int blockId, int code);
    QCoro::Task<> share();

protected:
    QWidget *title() override;
    QList<QWidget *> buildHeaderActions() override;
    QWidget *buildItem(int index) override;
    QWidget *buildListLastWidget() override;
    QCoro::Task<std::optional<QList<MallHomeData>>> loadPageData(int page) override;
    QWidget *buildListItem(int index, const MallHomeData &block) override;
    void clearRows() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QWidget *buildRow(const MallHomeData &block);
    QWidget *buildPreview(const MallHomeData &block);
    void syncFoot();
    MallHomeData *recordOf(int blockId);
    // Drops the holders kept over a reload, but those of the `keep` records.
    void dropSpares(const QSet<QString> &keep);

    QHash<QString, QPointer<QWidget>> rows_; // record key → row view
    QHash<int, QString> keyOfId_;
    QHash<QString, QPointer<QWidget>> spare_; // record key → its placed holder, during a reload
    QWidget *stash_;
    QHash<int, int> choice_; // block id → number of its latest status choice
    int built_ = 0;
    int lastWidth_ = -1;
    QWidget *addBox_ = nullptr;
    SuperRichText *hint_ = nullptr;
    QWidget *link_ = nullptr;
    QWidget *refresh_ = nullptr;
    QWidget *share_ = nullptr;
};
