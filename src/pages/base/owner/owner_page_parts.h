#pragma once

#include "util/state_page/info_page_state.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/common_widget.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QColor>
#include <QPalette>
#include <any>
#include <functional>

// What the staff, warehouse and shop pages share.
namespace master_pages {

// The title bar's one action of these pages: the check icon, which confirms.
inline QWidget *checkAction(std::function<void()> onPressed) {
    auto *b = new ExIconButton({.icon = InfoPageState::kSaveIcon, .text = nullptr, .onPressed = std::move(onPressed),
                                .padding = Insets::symmetric(8, 3)});
    b->setObjectName(QStringLiteral("checkAction"));
    return b;
}

// A grey band with its section title ("基本信息").
inline QWidget *band(const QString &title) {
    return new GreyDivider(title, Insets{10, 8, 10, 6}, ThemeColor::scaffoldBackground());
}

inline QWidget *rowTitle(const QString &text) { return textView(text, {.fontSize = 14.2, .color = ThemeColor::text()}); }

inline void paintGround(QWidget *w) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ThemeColor::scaffoldBackground());
    w->setPalette(pal);
}

// Closes a page shown by Routes::to with its result.
inline void closePage(QWidget *page, std::any result) {
    if (ModalRoute::of(page))
        ModalRoute::closeOwn(page, std::move(result));
    else
        Routes::inst().back(std::move(result));
}

} // namespace master_pages
