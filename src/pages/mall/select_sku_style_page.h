#pragma once

#include <QImage>
#include <QWidget>

class QStackedWidget;
class TextTabBar;
class QVBoxLayout;

// Picks the mini-program's order style from three previews: a tab bar over a
// pager. "选择此样式 " closes with the style on display, "放弃" with nothing.
class SelectSkuStylePage : public QWidget {
    Q_OBJECT
public:
    explicit SelectSkuStylePage(int style, QWidget *parent = nullptr);

    int tab() const { return tab_; }
    void setTab(int tab);
    TextTabBar *tabBar() const { return tabs_; }
    QStackedWidget *pager() const { return pager_; }
    QWidget *chooseButton() const { return choose_; }
    QWidget *giveUpButton() const { return giveUp_; }

    static const QStringList &tabTexts();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildTabs();
    int tab_ = 0;
    int pressX_ = -1;
    QVBoxLayout *col_ = nullptr;
    TextTabBar *tabs_ = nullptr;
    QStackedWidget *pager_ = nullptr;
    QWidget *choose_ = nullptr;
    QWidget *giveUp_ = nullptr;
};

// One order-style preview drawn fitted inside, at half opacity in the dark look.
class SkuStylePreview : public QWidget {
    Q_OBJECT
public:
    explicit SkuStylePreview(const QString &asset, QWidget *parent = nullptr);
    const QImage &image() const { return image_; }
    double opacity() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage image_;
};
