/*
 * Turns the theme's colours and the font scale into a palette and style sheets and puts them on
 * the whole application. setTheme stores the mode, then refresh applies the look and emits
 * changed, on which listeners such as the tab strip fetch their own sheet and palette. A timer
 * publishes "refreshHomePage" some time later. getTheme also renews ENV's dark value, so it is
 * more than a getter.
 */
#include "widgets/shell/theme_provider.h"

#include "util/env.h"
#include "util/sp_util.h"
#include "util/state_notify.h"
#include "util/theme.h"

#include <QApplication>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace {
QString css(const QColor &c) {
    // An opaque colour becomes "#rrggbb"; another keeps its alpha on the 0 to 255 scale, as in
    // rgba(0,0,0,138).
    return c.alpha() == 255 ? c.name(QColor::HexRgb)
                            : QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// `dark` has no effect on the result: the colours are what ThemeColor gives at the time of the
// call.
QPalette buildPalette(bool dark) {
    QPalette p;
    const QColor text = ThemeColor::text();
    // Active and Inactive get the same colours, so a window looks no different when it loses the
    // focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, ThemeColor::scaffoldBackground());
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, ThemeColor::background());
        p.setColor(group, QPalette::AlternateBase, ThemeColor::secondaryHeader());
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, ThemeColor::card());
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, ThemeColor::error());
        p.setColor(group, QPalette::Highlight, ThemeColor::selectedRow());
        p.setColor(group, QPalette::HighlightedText, text);
        p.setColor(group, QPalette::PlaceholderText, ThemeColor::hint());
        p.setColor(group, QPalette::Link, RGB::primary);
        p.setColor(group, QPalette::LinkVisited, RGB::deepPrimary);
        p.setColor(group, QPalette::ToolTipBase, KitColor::barrier());
        p.setColor(group, QPalette::ToolTipText, Qt::white);
        p.setColor(group, QPalette::Light, ThemeColor::highlight());
        p.setColor(group, QPalette::Midlight, ThemeColor::focus());
        p.setColor(group, QPalette::Mid, ThemeColor::divider());
        p.setColor(group, QPalette::Dark, ThemeColor::outline());
        p.setColor(group, QPalette::Shadow, ThemeColor::shadow());
    }
    // Only the roles named here are set for disabled widgets; the others keep the values of a
    // default-constructed palette.
    p.setColor(QPalette::Disabled, QPalette::Window, ThemeColor::scaffoldBackground());
    p.setColor(QPalette::Disabled, QPalette::Base, ThemeColor::disabled());
    p.setColor(QPalette::Disabled, QPalette::Button, ThemeColor::disabled());
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, ThemeColor::hint());
    Q_UNUSED(dark);
    return p;
}

// Sizes in points: the kit's pixel sizes at 96 dpi.
QString pt(double px) { return QString::number(px * ENV::fontScaleFactor * 72.0 / 96.0, 'f', 2) + "pt"; }

QString buildStyleSheet() {
    const QString text = css(ThemeColor::text());
    // The three texts fill the places by number, not by order in the sheet: %3 is the selection's
    // ground and %2 its text. At a font scale of 1, pt(12) gives 9.00pt.
    return QStringLiteral(
               "QToolTip { color: white; background-color: rgba(0,0,0,138); border: none; border-radius: 0px;"
               " font-size: %1; padding: 4px; }\n"
               "QLineEdit, QPlainTextEdit, QTextEdit { selection-background-color: %3; selection-color: %2; }\n")
        .arg(pt(12), text, css(ThemeColor::textSelection()));
}
} // namespace

ThemeProvider &ThemeProvider::inst() {
    static ThemeProvider *p = new ThemeProvider();
    return *p;
}

ThemeProvider::ThemeProvider() : refreshHome_(new QTimer(this)) {
    // Single-shot and restarted by each setTheme, so several changes within the delay publish just
    // once, after the last.
    refreshHome_->setSingleShot(true);
    refreshHome_->setInterval(kRefreshHomeDelayMs);
    connect(refreshHome_, &QTimer::timeout, this,
            [] { StateNotify::inst().publish(QStringLiteral("refreshHomePage")); });
}

// Takes ENV's dark value as it stands, without renewing it as getTheme does.
QPalette ThemeProvider::palette() { return buildPalette(ENV::isDark); }

QString ThemeProvider::tabStyleSheet() {
    // The selected tab is light grey on a dark look and the primary colour on a light one. At a
    // font scale of 1 the 14.2 pixels below become 10.65pt.
    const QString tabSelected = ENV::isDark ? css(QColor::fromRgba(0xFFC9C9C9)) : css(RGB::primary);
    return QStringLiteral("QTabBar::tab { color: %1; font-size: %2; font-weight: normal; }\n"
                          "QTabBar::tab:selected { color: %3; font-weight: bold; }\n")
        .arg(css(ThemeColor::text()), pt(14.2), tabSelected);
}

ThemeData ThemeProvider::getTheme() {
    ENV::resetDarkValue();
    ThemeData t;
    t.dark = ENV::isDark;
    t.palette = buildPalette(t.dark);
    t.styleSheet = buildStyleSheet();
    return t;
}

ThemeMode ThemeProvider::getThemeMode() const {
    // A missing setting reads as 0 and, like any number but 1 and 2, means following the system.
    // setTheme stores int(mode), so the enum's values must agree with these cases.
    switch (SpUtil::getInt(QStringLiteral("sysThemeMode")).value_or(0)) {
    case 1:
        return ThemeMode::light;
    case 2:
        return ThemeMode::dark;
    default:
        return ThemeMode::system;
    }
}

void ThemeProvider::setTheme(ThemeMode mode) {
    SpUtil::putInt(QStringLiteral("sysThemeMode"), int(mode));
    ENV::resetDarkValue();
    refresh();
    refreshHome_->start();
}

void ThemeProvider::refresh() {
    // Applied before the signal, so slots of changed already find the new palette on the
    // application.
    apply();
    Q_EMIT changed();
}

void ThemeProvider::apply() {
    // Called ahead of the check, so ENV's dark value is renewed even without a QApplication; a
    // plain QCoreApplication has no palette or sheet to set.
    const ThemeData t = getTheme();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QApplication::setPalette(t.palette);
    // Tooltips hold a palette of their own, which the application's doesn't replace.
    QToolTip::setPalette(t.palette);
    qApp->setStyleSheet(t.styleSheet);
    // Painted views read the theme's colours when they paint: repaint them all.
    for (QWidget *w : QApplication::allWidgets())
        w->update();
}
