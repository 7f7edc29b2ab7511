/*
 * Builds a placeholder page: a centred title at the top and a greyed hint held near the middle by
 * the stretches around it.
 */
#include "pages/unknown_page.h"

#include "util/theme.h"

#include <QLabel>
#include <QVBoxLayout>

UnknownPage::UnknownPage(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("未知页面"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addStretch();
    auto *text = new QLabel(QStringLiteral("页面没有找到，请升级最新版本"), this);
    text->setAlignment(Qt::AlignCenter);
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, KitColor::secondaryText());
    text->setPalette(pal);
    QFont f = text->font();
    // The font size is set in points, so 13.6 pixels at 96 to the inch become 13.6 * 72 / 96 =
    // 10.2 points.
    f.setPointSizeF(13.6 * 72.0 / 96.0);
    text->setFont(f);
    layout->addWidget(text);
    layout->addSpacing(40);
    layout->addStretch();
}
