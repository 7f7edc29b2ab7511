#pragma once

#include "widgets/paint/box_decoration.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/layout/flex_layout.h"
#include "util/text_style.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

struct MenuButtonArgs {
    int icon = 58920;
    QStringList texts;
    // Makers of the entry views, used only when `texts` is empty (a view is
    // made for the menu and again for the label).
    QList<std::function<QWidget *()>> items;
    int selectIndex = 0;
    std::function<void(int)> onSelected;
    bool showSelected = true;
    TextStyle textStyle{.fontSize = 13};
    TextStyle menuTextStyle{.fontSize = 13};
    std::optional<QColor> menuColor; // none: the dialog colour
    double menuRadius = 10;
    std::optional<double> iconSize;
    std::optional<Qt::Alignment> alignment;
    std::optional<QColor> color;
    ButtonInfoStyle infoStyle = ButtonInfoStyle::RTI;
    std::optional<Insets> padding;
    Insets iconPadding{0, 0, 5, 0};
    std::function<void()> onTap; // before the menu opens
};

// An icon button that opens a menu under itself and shows the chosen entry.
class MenuButton : public QWidget {
    Q_OBJECT
public:
    explicit MenuButton(MenuButtonArgs args, QWidget *parent = nullptr);
    ~MenuButton() override;
    ExIconButton *button() const { return button_; }
    // The label shown now: the chosen text, "请选择", or empty.
    QString labelText() const { return labelText_; }
    // Opens the menu and waits for the choice (what a press does).
    QCoro::Task<> openMenu();

private:
    void setLabel(QWidget *label, const QString &text);
    MenuButtonArgs args_;
    ExIconButton *button_ = nullptr;
    QString labelText_;
};

struct TextTabBarArgs {
    QStringList tabs;
    std::function<void(int)> onChanged;
    int initIndex = 0;
    Insets tabMargin{10, 0, 10, 0};
    std::optional<Insets> margin;
    MainAxisAlignment mainAlignment = MainAxisAlignment::center;
    bool underline = false;
};

// A row of text tabs, one of them selected.
class TextTabBar : public QWidget {
    Q_OBJECT
public:
    explicit TextTabBar(TextTabBarArgs args, QWidget *parent = nullptr);
    int selectedIndex() const { return index_; }
    // Shows tab `index` as the selected one, without telling onChanged.
    void select(int index);
    QList<ExIconButton *> tabButtons() const { return buttons_; }
    // Style of tab i as drawn now.
    TextStyle tabStyle(int i) const;
    bool underlined(int i) const { return i == index_ && args_.underline; }

private:
    void rebuild();
    TextTabBarArgs args_;
    int index_;
    QWidget *row_ = nullptr;
    QList<ExIconButton *> buttons_;
};

// The tab label of the toolkit's tab bars: one line, 40 high, fading out
// at its end when longer than the room.
class ExTab : public QWidget {
    Q_OBJECT
public:
    explicit ExTab(const QString &text, QWidget *parent = nullptr);
    QString text() const { return text_; }
    // Whether the text is longer than the room and fades out.
    bool fades() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 40); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
    QFont font_;
};
