#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QStackedWidget;
class QTabBar;

// A tab's screen that may hold input the user has not saved yet; the
// navigator asks before a new tab of the same text discards it.
class UnsavedInput {
public:
    virtual ~UnsavedInput() = default;
    virtual bool hasUnsavedInput() const = 0;
};

// A tab's screen that decides itself whether it may be left: it may ask the
// user, or save first. The tab's close button, "close all" and the
// replacement of a tab of the same text await it; false keeps the tab.
class TabLeaveGuard {
public:
    virtual ~TabLeaveGuard() = default;
    virtual QCoro::Task<bool> isExit() = 0;
};

// The main window's tab host: a strip of tabs over their pages. A tab is known
// by its text; the first tab is the fixed home tab "首页  ", which cannot be
// closed. Closing the selected tab selects the one before it. The newest host
// is the one the navigator drives (FormRoutes::formTabController).
class FormTabHost : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kHomeTitle = "首页  ";

    explicit FormTabHost(QWidget *home, QWidget *parent = nullptr);
    ~FormTabHost() override;

    static FormTabHost *current();

    int count() const;
    // -1 when no tab is selected.
    int currentIndex() const;
    void setCurrentIndex(int index);
    QString tabText(int index) const;
    QWidget *page(int index) const;
    bool isClosable(int index) const;
    // The first tab with this text, or -1.
    int indexOfText(const QString &text) const;
    // The tab whose page is `w` or holds it, or -1.
    int indexOfPage(const QWidget *w) const;

    // Appends a tab; the host owns its page from now on.
    int addTab(const QString &text, QWidget *page, bool closable = true);
    // Removes a tab and discards its page. A closed selected tab passes the
    // selection to the one before it. The home tab stays unless `force`.
    void removeTab(int index, bool force = false);
    // Whether the screen of `page` may be left (its TabLeaveGuard, if any, is
    // asked); true for a page without guard. The page may be gone on return.
    static QCoro::Task<bool> mayLeave(QWidget *page);
    // Removes the tab of `page` once its screen agrees; false when it stays.
    // The tab before a removed selected one is selected.
    QCoro::Task<bool> closeAsked(QWidget *page);

    QTabBar *tabBar() const { return bar_; }
    QStackedWidget *pages() const { return stack_; }

Q_SIGNALS:
    void currentChanged(int index);
    void tabsChanged();

private:
    QTabBar *bar_;
    QStackedWidget *stack_;
};
