#pragma once

#include "entity/mall/mall_goods_entity.h"
#include "util/state_page/info_page_state.h"

class QVBoxLayout;

// "商品页设计": a mock-up of the mall's goods page with a switch beside each
// part. A flag the server left null shows and counts as on, and goes back
// null unless flipped. Saving waits for the stored record; the tab stays open.
class MallGoodsDesignPage : public InfoPageState {
    Q_OBJECT
public:
    explicit MallGoodsDesignPage(QWidget *parent = nullptr);

    const MallGoodsData &record() const { return record_; }
    bool loaded() const { return loaded_; }
    bool saving() const { return saving_; }
    QWidget *saveButton() const { return save_; }
    // The switch row of a key ("show_attr" …).
    QWidget *switchRow(const char *key) const;

    // The request body of a save.
    nlohmann::ordered_json saveBody() const;
    QCoro::Task<> save();

protected:
    QString title() override { return QStringLiteral("商品页设计"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override { (void)save(); }

private:
    void redraw();

    MallGoodsData record_;
    bool loaded_ = false;
    bool saving_ = false;
    QVBoxLayout *rows_ = nullptr;
    QWidget *save_ = nullptr;
};
