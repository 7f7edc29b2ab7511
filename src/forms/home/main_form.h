#pragma once

#include "util/state_page/info_page_state.h"

#include <QPointer>

class ExIconButton;
class FlowWidget;
class FormTabHost;
class HelpWidget;
class LeftMenuWidget;
class RightBlockWidget;
class TopTotalWidget;

// The desktop main window every sign-in opens: the title strip, the left
// module menu, the tab host with the home tab, and the status bar.
class MainForm : public WindowState {
    Q_OBJECT
public:
    explicit MainForm(QWidget *parent = nullptr);
    ~MainForm() override;

    // Replaces every screen by a new main window.
    static void enter();

    FormTabHost *tabHost() const { return tabs_; }
    ExIconButton *closeAllButton() const { return closeAll_; }
    LeftMenuWidget *leftMenu() const { return menu_; }
    // The pieces of the home tab.
    TopTotalWidget *topTotal() const { return topTotal_; }
    FlowWidget *flow() const { return flow_; }
    HelpWidget *help() const { return help_; }
    RightBlockWidget *rightBlocks() const { return rightBlocks_; }

    // Closes every closable tab after "确认关闭所有打开的页面？".
    void closeAllTabs();
    // The window's close button: "确认退出系统吗？" on a desktop platform.
    void onWindowClose() override;
    void logout();

    static constexpr const char *kHomeTitle = "首页  ";

protected:
    QWidget *title() override;
    QWidget *body() override;
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The open tabs stay as they are.
    void onWindowUnmaximize() override {}

private:
    void addFormTabs();
    void initSystemInfo();
    void refreshCloseAll();
    QWidget *statusBar();

    FormTabHost *tabs_ = nullptr;
    ExIconButton *closeAll_ = nullptr;
    LeftMenuWidget *menu_ = nullptr;
    TopTotalWidget *topTotal_ = nullptr;
    FlowWidget *flow_ = nullptr;
    HelpWidget *help_ = nullptr;
    RightBlockWidget *rightBlocks_ = nullptr;
    bool initialised_ = false;
    QPointer<QWidget> closeWatched_;
};
