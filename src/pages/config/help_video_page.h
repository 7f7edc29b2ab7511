#pragma once

#include <QWidget>
#include <optional>

class QMediaPlayer;
class QVideoWidget;

// Plays one help video of the media host's "sys/help/" folder.
class HelpVideoPage : public QWidget {
    Q_OBJECT
public:
    explicit HelpVideoPage(QString video, std::optional<QString> title = std::nullopt, QWidget *parent = nullptr);
    ~HelpVideoPage() override;

    QString shownTitle() const;
    QString source() const; // the address played
    // Fits the width for desktop clips, fills the player otherwise.
    bool fitsWidth() const { return video_.startsWith(QStringLiteral("desktop")); }
    QMediaPlayer *player() const { return player_; } // none until shown

protected:
    void showEvent(QShowEvent *e) override;

private:
    QString video_;
    std::optional<QString> title_;
    QMediaPlayer *player_ = nullptr;
    QVideoWidget *view_ = nullptr;
};
