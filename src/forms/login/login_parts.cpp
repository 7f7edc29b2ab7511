/*
 * Makes labels, flat buttons, glyphs and label-and-editor rows, which the caller then places. The
 * functions keep no state: a widget takes its colours from the theme when it is made, and its
 * owner is the parent passed in or the layout it is later added to. button() puts a SuperRichText
 * inside an ExIconButton, and buttonText() and setButtonText() depend on that, since they cast the
 * text widget back to the same type.
 */
#include "forms/login/login_parts.h"

#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "util/state_page/info_page_state.h"
#include "util/theme.h"
#include "widgets/text/super_rich_text.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>

namespace login_parts {

QColor accent() { return KitColor::loginAccent(); }

// The colour comes by value, so the caller's own stays opaque; accentTint() gets the accent at
// 0.14 this way.
QColor tintOf(QColor color, double opacity) {
    color.setAlphaF(opacity);
    return color;
}

QColor accentTint() { return tintOf(accent(), 0.14); }

QLabel *text(const QString &t, const TextStyle &style, QWidget *parent) {
    auto *l = new QLabel(t, parent);
    l->setFont(fontFor(style, l->font()));
    // A style without a colour leaves the palette alone, so the label keeps the inherited text
    // colour.
    if (style.color) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, *style.color);
        l->setPalette(p);
    }
    l->setWordWrap(true);
    return l;
}

// The label must stay a SuperRichText: with another widget type buttonText() would return an empty
// string and setButtonText() would do nothing.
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
    auto *l = b ? qobject_cast<SuperRichText *>(b->textWidget()) : nullptr;
    // An unchanged text returns here, which spares the layout pass below.
    if (!l || l->text() == t)
        return;
    l->setText(t);
    // The button lays its label out when resized only: again for the new text.
    QResizeEvent again(b->size(), b->size());
    // sendEvent() delivers before it returns, so an event on the stack is enough and the label is
    // laid out by the time the caller goes on.
    QCoreApplication::sendEvent(b, &again);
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
    // The square box leaves 8 pixels beyond the glyph size: a size of 20 gives 28 by 28.
    l->setFixedSize(int(size) + 8, int(size) + 8);
    return l;
}

// The press handler keeps the bare pointer, so `own` must live as long as the button can be
// pressed; a button placed inside `own` meets this.
ExIconButton *closeButton(QWidget *own) {
    auto *b = new ExIconButton({.icon = 58912, .text = nullptr, .onPressed = [own] { ModalRoute::closeOwn(own); },
                                .iconSize = 20, .color = ThemeColor::text()});
    b->setObjectName(QStringLiteral("closeButton"));
    return b;
}

ExIconButton *saveButton(std::function<void()> onPressed) {
    auto *b = new ExIconButton({.icon = InfoPageState::kSaveIcon,
                                .text = textView(QStringLiteral("保存"), TST::body().merged({.color = ThemeColor::titleText()})),
                                .onPressed = std::move(onPressed),
                                .infoStyle = ButtonInfoStyle::RIT,
                                .color = ThemeColor::titleText(),
                                .tooltip = QStringLiteral("热键【Alt+S】")});
    b->setObjectName(QStringLiteral("saveButton"));
    return b;
}

// Adding the editor to the layout makes the row its parent. The trailing stretch has factor 0, so
// a caller that gives the editor a factor of 1 lets it fill the row instead.
QWidget *labelled(const QString &label, double labelWidth, QWidget *editor) {
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    auto *t = text(label, {.fontSize = 14.2, .fontWeight = 700, .color = ThemeColor::text()});
    t->setFixedWidth(int(labelWidth));
    l->addWidget(t);
    l->addWidget(editor);
    l->addStretch();
    return row;
}

} // namespace login_parts
