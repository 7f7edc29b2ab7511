#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class LongPress;
class QVariantAnimation;

// The entries of a context menu, made afresh each time it opens.
using ContextMenuBuilder = std::function<QList<QWidget *>()>;

struct ContextMenuArgs {
    double verticalPadding = 4;
    double width = 160;
};

// An area whose right click or long press opens a small menu at the pointer.
class ContextMenu : public QWidget {
    Q_OBJECT
public:
    ContextMenu(QWidget *child, ContextMenuBuilder builder, ContextMenuArgs args = {}, QWidget *parent = nullptr);
    QWidget *child() const { return child_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *o);
    QWidget *child_;
    ContextMenuBuilder builder_;
    ContextMenuArgs args_;
    LongPress *longPress_;
    const QEvent *lastEvent_ = nullptr;
    quint64 lastStamp_ = 0;
};

// The page of an open menu: the menu box at the pointer, held inside the
// page; a press beside it closes it.
class ContextMenuView : public QWidget {
    Q_OBJECT
public:
    ContextMenuView(QPoint position, const QList<QWidget *> &entries, ContextMenuArgs args, QWidget *parent = nullptr);

    // Height of a menu whose entries measured `heights` (none: not measured
    // yet, counted as 24), at most the screen's height.
    static double menuHeight(const QList<std::optional<double>> &heights, double verticalPadding, double screenHeight);
    // The menu's box: at the pointer, moved left and up as far as it needs to
    // stay inside the screen.
    static QRectF place(QPointF position, QSizeF screen, double width, double height);

    // The menu box on the page (without its shadow).
    QRect menuRect() const { return menu_; }
    QScrollArea *list() const { return list_; }
    double opacity() const;
    // Fades the menu out, then closes its route.
    void fadeOutAndClose();

protected:
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void relayout();
    QPoint position_;
    ContextMenuArgs args_;
    QList<QPointer<QWidget>> entries_;
    QWidget *box_;
    QScrollArea *list_;
    QRect menu_;
    QVariantAnimation *fade_ = nullptr;
    bool closing_ = false;
};

// Opens the menu of `builder` at a global point over the window of `context`;
// returns at once.
void showContextMenu(ContextMenuBuilder builder, QWidget *context, QPoint globalPosition,
                     ContextMenuArgs args = {});
// Closes the menu holding `entry` (what an entry does when it acts).
void closeContextMenu(const QWidget *entry);
