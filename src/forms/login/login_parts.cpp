#include "forms/login/login_parts.h"

#include "widgets/button/ex_icon_button.h"
#include "widgets/ex_icon.h"
#include "widgets/text/super_rich_text.h"

#include <QLabel>

namespace login_parts {

QColor accent() { return KitColor::loginAccent(); }

QLabel *text(const QString &t, const TextStyle &style, QWidget *parent) {
    auto *l = new QLabel(t, parent);
    l->setFont(fontFor(style, l->font()));
    if (style.color) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, *style.color);
        l->setPalette(p);
    }
    l->setWordWrap(true);
    return l;
}

ExIconButton *button(const QString &t, const TextStyle &style, std::function<void()> onPressed,
                     std::optional<double> width, std::optional<double> height, std::optional<QColor> fill,
                     std::function<void()> onLongPress) {
    SuperRichTextArgs ta{.style = style, .textAlign = Qt::AlignCenter, .softWrap = false};
    auto *label = new SuperRichText({}, t, ta);
    ExIconButtonArgs args;
    args.text = label;
    args.onPressed = std::move(onPressed);
    args.onLongPress = std::move(onLongPress);
    args.width = width;
    args.height = height;
    args.backgroundColor = fill;
    args.borderRadius = Radii::all(6);
    return new ExIconButton(args);
}

QString buttonText(const ExIconButton *b) {
    auto *t = b ? qobject_cast<SuperRichText *>(b->textWidget()) : nullptr;
    return t ? t->text() : QString();
}

void setButtonText(ExIconButton *b, const QString &t) {
    if (auto *l = b ? qobject_cast<SuperRichText *>(b->textWidget()) : nullptr)
        l->setText(t);
}

QLabel *glyph(ushort code, const QColor &color, double size, QWidget *parent) {
    auto *l = new QLabel(QString(QChar(code)), parent);
    QFont f(ExIcon::fontFamily());
    setFontPx(f, size, false);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(int(size) + 8, int(size) + 8);
    return l;
}

} // namespace login_parts
