#pragma once

#include "widgets/text/super_rich_text.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <cmath>

// Whether every figure a screen shows is shown whole: for each text of a
// number under a widget (a rich text or a label), no ellipsis, no number
// broken over two lines, the lines as wide as the widget or narrower, and the
// text's box inside every parent up to the scrolled page or the window.
namespace figures {

// A figure as the screens write it: sign, digits with separators, decimals;
// three digits at least or decimals ("第3步" holds no figure).
inline const QRegularExpression &pattern() {
    static const QRegularExpression re(QStringLiteral(R"([-+]?(?:\d[\d,]*\.\d+|\d[\d,]*\d[\d,]*\d))"));
    return re;
}

inline bool holdsFigure(const QString &text) { return pattern().match(text).hasMatch(); }

namespace detail {

// Where the widget stands, for a failure message: its text and its parents' classes.
inline QString where(const QWidget *w, const QString &text, const QString &why) {
    QStringList chain;
    for (const QWidget *p = w; p && chain.size() < 6; p = p->parentWidget())
        chain.append(QString::fromLatin1(p->metaObject()->className())
                     + (p->objectName().isEmpty() ? QString() : QLatin1Char('#') + p->objectName()));
    return QStringLiteral("\"%1\" %2 (%3)").arg(text, why, chain.join(QStringLiteral(" < ")));
}

// The first parent that cuts the box off, or none: a page scrolled in a view
// is whole within the page, the user scrolls to the rest.
inline const QWidget *clipper(const QWidget *w, QRectF box) {
    for (const QWidget *p = w; p->parentWidget() && !p->isWindow(); p = p->parentWidget()) {
        const QWidget *up = p->parentWidget();
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(up ? up->parentWidget() : nullptr);
            area && area->viewport() == up)
            return nullptr;
        box.translate(p->pos());
        if (!QRectF(up->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
            return up;
    }
    return nullptr;
}

inline QRectF alignedBox(const QWidget *w, double textWidth, double textHeight, Qt::Alignment align) {
    double x = 0, y = 0;
    if (align & Qt::AlignRight)
        x = w->width() - textWidth;
    else if (align & Qt::AlignHCenter)
        x = (w->width() - textWidth) / 2;
    if (align & Qt::AlignBottom)
        y = w->height() - textHeight;
    else if (align & Qt::AlignVCenter)
        y = (w->height() - textHeight) / 2;
    return QRectF(x, y, textWidth, textHeight);
}

inline void checkRich(const SuperRichText *t, QStringList &cut) {
    const QString shown = QString(t->shownText()).remove(QLatin1Char('\n'));
    const QStringList lines = t->visibleLines();
    if (lines.join(QString()) != shown) {
        cut.append(where(t, shown, QStringLiteral("shown as \"%1\"").arg(lines.join(QStringLiteral("⏎")))));
        return;
    }
    // No number broken over two lines.
    qsizetype from = 0;
    QList<std::pair<qsizetype, qsizetype>> ranges;
    for (const QString &l : lines) {
        ranges.append({from, from + l.size()});
        from += l.size();
    }
    for (auto it = pattern().globalMatch(shown); it.hasNext();) {
        const auto m = it.next();
        bool inOne = false;
        for (const auto &[s, e] : ranges)
            inOne = inOne || (m.capturedStart() >= s && m.capturedEnd() <= e);
        if (!inOne)
            cut.append(where(t, shown, QStringLiteral("breaks \"%1\" over lines \"%2\"")
                                           .arg(m.captured(), lines.join(QStringLiteral("⏎")))));
    }
    const QSize natural = t->sizeHint();
    const double drawn = t->shownWidth();
    const bool oneLine = lines.size() <= 1;
    // A wrapped text breaks its lines at the width; a single line is as wide as it is drawn.
    if ((oneLine || !t->hasHeightForWidth()) && drawn > t->width() + 1) {
        cut.append(where(t, shown, QStringLiteral("needs %1 px, has %2").arg(drawn).arg(t->width())));
        return;
    }
    const double height = t->hasHeightForWidth() ? t->heightForWidth(t->width()) : natural.height() * t->shownScale();
    if (height > t->height() + 1) {
        cut.append(where(t, shown, QStringLiteral("needs %1 px high, has %2").arg(height).arg(t->height())));
        return;
    }
    const double width = std::min<double>(drawn, t->width());
    const QRectF box = alignedBox(t, width, height, t->textAlign());
    if (const QWidget *c = clipper(t, box))
        cut.append(where(t, shown, QStringLiteral("cut off by %1").arg(QString::fromLatin1(c->metaObject()->className()))));
}

inline void checkLabel(const QLabel *l, QStringList &cut) {
    const QString text = l->text();
    if (l->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
        return;
    const QFontMetricsF fm(l->font());
    const QRect inside = l->contentsRect();
    if (!l->wordWrap()) {
        const double need = fm.horizontalAdvance(text);
        if (need > inside.width() + 1) {
            cut.append(where(l, text, QStringLiteral("needs %1 px, has %2").arg(need).arg(inside.width())));
            return;
        }
        const QRectF box = alignedBox(l, need, fm.height(), l->alignment()).translated(inside.topLeft());
        if (const QWidget *c = clipper(l, box))
            cut.append(where(l, text, QStringLiteral("cut off by %1").arg(QString::fromLatin1(c->metaObject()->className()))));
    }
}

} // namespace detail

// Every figure under `root` that is not shown whole, described; `checked`
// counts the figures looked at. Only widgets the user can see count.
inline QStringList cutFigures(const QWidget *root, int *checked = nullptr) {
    QStringList cut;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->width() <= 0)
            continue;
        if (auto *t = qobject_cast<const SuperRichText *>(w); t && holdsFigure(t->shownText())) {
            detail::checkRich(t, cut);
        } else if (auto *l = qobject_cast<const QLabel *>(w); l && holdsFigure(l->text())) {
            detail::checkLabel(l, cut);
        } else {
            continue;
        }
        if (checked)
            ++*checked;
    }
    return cut;
}

// The shown texts of the figures under `root` (for a test that looks for a value).
inline QStringList shownFigureTexts(const QWidget *root) {
    QStringList out;
    for (const QWidget *w : root->findChildren<QWidget *>())
        if (auto *t = qobject_cast<const SuperRichText *>(w); t && w->isVisible() && holdsFigure(t->shownText()))
            out.append(t->shownText());
    return out;
}

} // namespace figures

// Fails the test with every figure under `root` that is cut.
#define FIGURES_WHOLE(root, checked)                                                                      \
    do {                                                                                                  \
        const QStringList cut_ = figures::cutFigures((root), (checked));                                 \
        QVERIFY2(cut_.isEmpty(), qPrintable(cut_.join(QStringLiteral("\n"))));                         \
    } while (0)
