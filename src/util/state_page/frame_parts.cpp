/*
 * Small building blocks shared by screen frames: a palette-based background fill and the close
 * button of floating title bars.
 */
#include "util/state_page/frame_parts.h"

#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"

#include <QPalette>
#include <QWidget>

void fillBackground(QWidget *w, const QColor &color) {
    // A plain child widget does not paint its palette's Window colour by itself; without this flag
    // the colour set below would not show.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
}

QWidget *floatingCloseButton(std::function<void()> onPressed) {
    auto *close = new ExIconButton({.icon = 59123,
                                    .text = nullptr,
                                    .onPressed = std::move(onPressed),
                                    .padding = Insets::symmetric(10, 4),
                                    .iconSize = 20,
                                    .color = ThemeColor::titleBarIcon(),
                                    .tooltip = QStringLiteral("关闭【Esc】"),
                                    .skipTraversal = true});
    close->setObjectName(QStringLiteral("floatingClose"));
    // Keeps the title bar's layout from stretching the button.
    close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return close;
}
