/*
 * Lays out a title at the left and an optional widget pushed to the right by the stretch; the bar
 * has no parent until the caller adds it to a layout.
 */
#include "print/desktop/print_panel_parts.h"

#include "util/theme.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>

namespace print_panel {

QWidget *headBar(const QString &title, QWidget *trailing) {
    auto *bar = new DecoratedBox(nullptr, {.decoration = {.color = ThemeColor::canvas()}});
    bar->setFixedHeight(50);
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(10, 0, 5, 0);
    l->addWidget(textView(title, TST::contentBold()));
    l->addStretch();
    if (trailing)
        l->addWidget(trailing);
    return bar;
}

} // namespace print_panel
