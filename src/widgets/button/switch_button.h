#pragma once

#include "widgets/paint/box_decoration.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/layout/flex_layout.h"
#include "util/text_style.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;
class FlexList;

// The round check control: a white check on `checkedColor` when checked, only
// the outline otherwise. A press reports the negated value.
class RoundCheckBox : public Pressable {
    Q_OBJECT
public:
    RoundCheckBox(bool value, QColor borderColor, QColor checkedColor, std::function<void(bool)> onChanged,
                  QWidget *parent = nullptr);
    bool value() const { return value_; }
    void setValue(bool v);
    QSize sizeHint() const override { return QSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override;
    bool hasClick() const override { return bool(onChanged_); }
    void click() override;

private:
    bool value_;
    QColor border_, checked_;
    std::function<void(bool)> onChanged_;
};

struct ExCheckBoxArgs {
    bool value = false;
    std::function<void(bool)> onChanged;
    QWidget *title = nullptr; // none: the box alone
    ButtonInfoStyle style = ButtonInfoStyle::RIT;
    MainAxisAlignment mainAlignment = MainAxisAlignment::center;
    std::optional<QColor> borderColor; // none: RGB::primary
    std::optional<QColor> checkedColor;
};

// A round check box, alone or with a title; with a title a press anywhere on
// it toggles the box.
class ExCheckBox : public QWidget {
    Q_OBJECT
public:
    explicit ExCheckBox(ExCheckBoxArgs args, QWidget *parent = nullptr);
    bool value() const { return value_; }
    // The parent's value, which wins over the box's own copy.
    void setValue(bool v);
    RoundCheckBox *box() const { return box_; }
    ExIconButton *button() const { return button_; } // none without a title

private:
    void toggle();
    ExCheckBoxArgs args_;
    bool value_;
    RoundCheckBox *box_;
    ExIconButton *button_ = nullptr;
};

struct FSwitchArgs {
    bool value = false;
    std::function<void(bool)> onChanged;
    double gap = 10.0 / 9.0;
    QColor color = KitColor::idleIcon();
    std::optional<QColor> activeColor = KitColor::switchOn();
    std::optional<Qt::Alignment> alignment; // none: the widget is the switch itself
};

// A 40 × 20 sliding switch, tapped or dragged.
class FSwitch : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 40;
    static constexpr double kHeight = 20;
    static constexpr double kThumb = 18.06666666666667;
    static constexpr double kDragWiden = 10;

    explicit FSwitch(FSwitchArgs args, QWidget *parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool v); // the parent's value
    double fixOffset() const { return fixOffset_; }
    bool isDragging() const { return dragging_; }
    double travel() const { return kWidth - 2 * args_.gap - kThumb; }
    double dragTravel() const { return travel() - kDragWiden; }
    // Where the 40 × 20 switch stands in the widget.
    QRectF switchRect() const;

    void handleTap();
    void handleDragStart();
    void handleDragUpdate(double dx);
    void handleDragEnd();
    void handleDragCancel();

    QSize sizeHint() const override { return QSize(int(kWidth), int(kHeight)); }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool event(QEvent *e) override;

private:
    void animateTo();
    FSwitchArgs args_;
    bool value_;
    double fixOffset_;
    bool dragging_ = false;
    // What is drawn, following the state over the animations.
    double shownOffset_;
    double shownWidth_ = kThumb;
    QColor shownTrack_;
    QVariantAnimation *thumbAnim_;
    QVariantAnimation *trackAnim_;
    bool pressed_ = false;
    QPointF pressAt_;
    double lastX_ = 0;
};

struct StatusBarArgs {
    QWidget *title = nullptr;
    double titleWidth = 80;
    std::optional<QStringList> texts; // [off, on]
    QWidget *statusWidget = nullptr;
    bool value = false;
    std::function<void(bool)> onChanged;
    std::optional<Insets> padding;
    QWidget *onPanel = nullptr; // shown under the row while on
};

// A titled row with a status text and a switch.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(StatusBarArgs args, QWidget *parent = nullptr);
    bool value() const { return value_; }
    void setValue(bool v);
    FSwitch *switchView() const { return switch_; }
    // The status text shown now (empty without texts).
    QString statusText() const;
    TextStyle statusStyle() const;

private:
    void refresh();
    StatusBarArgs args_;
    bool value_;
    FSwitch *switch_;
    QWidget *statusSlot_;
    QWidget *statusView_ = nullptr;
};

struct CheckBoxListArgs {
    QStringList items;
    std::optional<int> selectIndex;
    std::optional<QList<int>> selectIndexList; // wins over selectIndex
    std::function<void(const QList<int> &)> onChanged;
    TextStyle textStyle;
    std::optional<QColor> selectColor; // none: RGB::primary
    QWidget *title = nullptr;
    double titleWidth = 100;
    bool multiple = false;
};

// A row of titled check boxes for one choice or several, by index.
class CheckBoxList : public QWidget {
    Q_OBJECT
public:
    explicit CheckBoxList(CheckBoxListArgs args, QWidget *parent = nullptr);
    const QList<int> &selectIndexList() const { return selected_; }
    QList<ExCheckBox *> boxes() const { return boxes_; }

private:
    void rebuild();
    void changed(int index);
    CheckBoxListArgs args_;
    QList<int> selected_;
    QWidget *boxRow_ = nullptr;
    QList<ExCheckBox *> boxes_;
    FlexLayout *layout_;
};
