#pragma once

#include "widgets/box_decoration.h"
#include "util/text_style.h"

#include <QColor>
#include <QPen>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class FSwitch;
class SuperRichText;

struct ExTileArgs {
    QString title;
    QString subtitle; // empty: no second line
    QWidget *trailing = nullptr;
    Insets padding;
    TextStyle titleStyle;
};

// A title with a grey explanation under it and a control at the right end.
class ExTile : public QWidget {
    Q_OBJECT
public:
    explicit ExTile(ExTileArgs args, QWidget *parent = nullptr);
    SuperRichText *subtitleView() const { return subtitle_; } // none when empty

private:
    SuperRichText *subtitle_ = nullptr;
};

struct ItemSwitchArgs {
    QWidget *title = nullptr;
    double titleWidth = 90;
    bool value = false;
    std::function<void(bool)> onChanged;
    std::optional<Insets> padding;
};

// A title in a fixed-width slot and an on/off switch at the right end.
class ItemSwitch : public QWidget {
    Q_OBJECT
public:
    explicit ItemSwitch(ItemSwitchArgs args, QWidget *parent = nullptr);
    FSwitch *switchView() const { return switch_; }
    QWidget *titleBox() const { return titleBox_; }

private:
    FSwitch *switch_;
    QWidget *titleBox_;
};

// A full-width band with a grey section title ("基本信息").
class GreyDivider : public QWidget {
    Q_OBJECT
public:
    GreyDivider(std::optional<QString> title, Insets padding, std::optional<QColor> color = std::nullopt,
                QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<QColor> color_;
};

struct LabelCardArgs {
    QString text;
    double fontSize = 10;
    std::optional<QColor> color;
    std::optional<QColor> bkColor;
    std::optional<QColor> borderColor; // none: no border
};

// A small rounded tag (the state tags of bill lists).
class LabelCard : public QWidget {
    Q_OBJECT
public:
    explicit LabelCard(LabelCardArgs args, QWidget *parent = nullptr);
    BoxDecoration decoration() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    LabelCardArgs args_;
};

struct BorderedTextArgs {
    QString text;
    TextStyle style;
    double strokeWidth = 1;
    QColor strokeColor = KitColor::outlineStroke();
    Qt::PenCapStyle strokeCap = Qt::RoundCap;
    Qt::PenJoinStyle strokeJoin = Qt::RoundJoin;
};

// A text with an outline: the outlined copy first, the text itself on top.
class BorderedText : public QWidget {
    Q_OBJECT
public:
    explicit BorderedText(BorderedTextArgs args, QWidget *parent = nullptr);
    QPen outlinePen() const;
    // The colour of the text on top: its own, else the default text colour.
    QColor textColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    BorderedTextArgs args_;
    QFont font_;
};

// An empty placeholder as wide as the screen less 20 at most.
class SizeText : public QWidget {
    Q_OBJECT
public:
    explicit SizeText(QWidget *parent = nullptr);
};
