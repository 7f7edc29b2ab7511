#pragma once

#include "entity/other/help_entity.h"
#include "entity/other/sys_ad_entity.h"
#include "forms/home/block/home_block_state.h"

#include <QList>

class MediaPlayer;

// "软件使用步骤": the first steps with their modules, collapsed to 170 high.
class BlockStart : public QWidget {
    Q_OBJECT
public:
    explicit BlockStart(QWidget *parent = nullptr);
    bool expanded() const { return expanded_; }
    void toggle();
    static constexpr int kCollapsedHeight = 170;

private:
    void rebuild();
    bool expanded_ = false;
    QWidget *body_ = nullptr;
};

// "软件特色": the cover of the feature video; on the desktop it plays in the browser.
class BlockFeature : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockFeature(QWidget *parent = nullptr);
    ~BlockFeature() override;
    QCoro::Task<> loadData() override;
    void tapCover();
    bool playing() const { return playing_; }
    MediaPlayer *player() const { return player_; }

    static constexpr const char *kVideo = "sys/help/feature_intro.mp4";

protected:
    QWidget *buildBody() override;

private:
    bool listening_ = false;
    bool playing_ = false;
    MediaPlayer *player_ = nullptr;
};

// "学习视频": the first help videos and "更多" (phone layout only).
class BlockHelp : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockHelp(QWidget *parent = nullptr) : HomeBlockState(parent) {}
    QCoro::Task<> loadData() override;
    QCoro::Task<> loadHelpList();
    const QList<HelpDataItems> &items() const { return list_; }

protected:
    QWidget *buildBody() override;

private:
    QList<HelpDataItems> list_;
};

// The advertisements, each opening its address in the browser.
class BlockAd : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockAd(QWidget *parent = nullptr) : HomeBlockState(parent) {}
    QCoro::Task<> loadData() override;
    const QList<SysAdData> &ads() const { return list_; }
    // "https://" + open_url; nothing for an empty one.
    static void openAd(const SysAdData &ad);

protected:
    QWidget *buildBody() override;

private:
    QList<SysAdData> list_;
};
