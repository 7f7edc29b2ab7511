#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QKeyEvent;
class QScrollArea;

// The frame of record editors and settings screens, shown in floating
// windows: a draggable title bar with a save button, the content in a
// scrolling body, Alt+S to save and Esc to cancel.
class InfoPageState : public QWidget {
    Q_OBJECT
public:
    explicit InfoPageState(QWidget *parent = nullptr);

    std::optional<QColor> backgroundColor;
    // The body's scroll view (valid once the frame is built).
    QScrollArea *scrollController() const { return scroll_; }

    // Asked before a back navigation (the barrier, the window's own back) leaves the screen.
    virtual QCoro::Task<bool> onWillPopScope();

    // Builds the frame now, if it is not built yet (it is built when first shown).
    void ensureBuilt();
    // Esc, or the window's close: the screen's cancel.
    void cancelInfo() { onCancelInfo(); }

    static constexpr int kSaveIcon = 58906;

protected:
    // Called once when the screen is set up; by default waits for loadData.
    virtual QCoro::Task<> initData();
    virtual QCoro::Task<> loadData() { co_return; }
    virtual QString title() = 0;
    virtual QWidget *buildBody() = 0;
    // By default the one save button "保存".
    virtual QList<QWidget *> buildHeaderActions();
    // What comes before the title; none by default.
    virtual QWidget *buildHeaderLeading() { return nullptr; }
    // A screen whose header actions hold its own close keeps the frame's away.
    virtual bool hasOwnClose() const { return false; }
    virtual void onSaveInfo() {}
    // By default closes the screen's floating window without a result.
    virtual void onCancelInfo();

    void showEvent(QShowEvent *e) override;

private:
    void build();
    bool built_ = false;
    QScrollArea *scroll_ = nullptr;
    QWidget *close_ = nullptr;
};

// The frame of the screens that own the application window (login, main
// window, print screens): the body under a 45-pixel title strip that drags
// the window. On Windows and macOS it also takes the window's close request
// and hands it to onWindowClose.
class WindowState : public QWidget {
    Q_OBJECT
public:
    explicit WindowState(QWidget *parent = nullptr);
    ~WindowState() override;

    void ensureBuilt();
    static constexpr int kTitleHeight = 45;
    // The colour of a title's first text, else the look's text colour.
    static QColor titleColor(QWidget *title);

protected:
    virtual QWidget *title() = 0;
    virtual QWidget *body() = 0;
    virtual void onWindowClose() {}
    // By default the screen is built again.
    virtual void onWindowUnmaximize();

    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void listenToWindow();
    bool built_ = false;
    QWidget *content_ = nullptr;
    QPointer<QWidget> window_;
};
