#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>

class ExIconButton;
class SuperRichText;

struct CartChipArgs {
    QString text;
    bool selected = false;
    QString badge; // empty: no badge
    QColor badgeColor;
    double badgeFont = 11;
    int badgeWidth = 18; // at least; a longer text widens it
    std::function<void()> onPressed;
};

// A chip of the line editors: a name on a rounded box, white on the primary
// colour when chosen, with a counter badge over its top right corner.
class CartChip : public QWidget {
    Q_OBJECT
public:
    explicit CartChip(CartChipArgs args, QWidget *parent = nullptr);
    ExIconButton *button() const { return button_; }
    // The badge, none without a counter.
    SuperRichText *badge() const { return badge_; }
    bool isSelected() const { return selected_; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    ExIconButton *button_;
    SuperRichText *badge_ = nullptr;
    QWidget *badgeBox_ = nullptr;
    bool selected_;
};

// What the line editors and their sheet share.
namespace CartViews {
// A row whose cells divide the whole width by their flex shares.
QWidget *shareRow(const QList<QPair<QWidget *, int>> &cells);
// Takes a redrawn view out at once and deletes it later: the press that asked
// for the redraw may still be running in it.
void dropView(QWidget *view);
} // namespace CartViews
