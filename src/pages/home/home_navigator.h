#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class PageController;
class PageView;
class QLabel;
class SideDrawerHost;
class LogoButton;

// The selected bottom tab of the phone frame.
class HomeTabPageProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int value() const { return value_; }
    void setValue(int v);

Q_SIGNALS:
    void changed();

private:
    int value_ = 0;
};

// The side drawer: the firm logo, settings, staff, help, feedback, customer
// service, about, and at the bottom "切换账号".
class HomeDrawer : public QWidget {
    Q_OBJECT
public:
    explicit HomeDrawer(QWidget *parent = nullptr);
    ~HomeDrawer() override;
    bool updateAvailable() const { return updateAvailable_; }
    // The entry whose text reads `text`.
    ExIconButton *entry(const QString &text) const;

private:
    void rebuild();
    bool updateAvailable_ = false;
    QWidget *list_ = nullptr;
};

// The first tab: the firm's bar over the six home views and their label strip.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(PageController *controller, QWidget *parent = nullptr);
    ~HomePage() override;
    PageView *pageView() const { return pages_; }
    QLabel *firmLabel() const { return firm_; }
    QLabel *greetingLabel() const { return greeting_; }

    static QStringList labels();
    // Opens the drawer of the frame (published for it).
    static void showDrawer();

private:
    void refreshTitle();
    PageView *pages_ = nullptr;
    QLabel *firm_ = nullptr;
    QLabel *greeting_ = nullptr;
};

// The main frame of a phone run: five bottom tabs, the side drawer, the
// back-twice-to-leave rule and the work after sign-in.
class HomeNavigator : public QWidget {
    Q_OBJECT
public:
    explicit HomeNavigator(QWidget *parent = nullptr);
    ~HomeNavigator() override;

    struct Tab {
        QString title;
        int icon;
    };
    const QList<Tab> &tabs() const { return tabs_; }
    HomeTabPageProvider *provider() const { return provider_; }
    PageView *tabView() const { return tabView_; }
    HomePage *homePage() const { return homePage_; }
    SideDrawerHost *drawerHost() const { return host_; }
    HomeDrawer *drawer() const { return drawer_; }
    ExIconButton *tabButton(int index) const { return buttons_.value(index); }

    // The back handler: true lets the app close.
    bool isExit();

    static constexpr const char *kAgain = "再次点击退出APP";
    static constexpr const char *kSetPassword = "你还没有设置密码，现在立即设置吗？";

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void initNavigator();
    QCoro::Task<> initSystemInfo();
    void onPageChanged(int index);
    void rebuildBar();
    void selectTab(int index);

    QList<Tab> tabs_;
    HomeTabPageProvider *provider_;
    PageController *homeController_;
    PageController *tabController_;
    SideDrawerHost *host_ = nullptr;
    HomeDrawer *drawer_ = nullptr;
    PageView *tabView_ = nullptr;
    HomePage *homePage_ = nullptr;
    QWidget *bar_ = nullptr;
    QList<ExIconButton *> buttons_;
    std::optional<QDateTime> lastBack_;
    bool started_ = false;
};

// Opens the service's WeChat customer-service chat (its address is a setting).
void openCustomerService();
