#pragma once

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QString>

class QTimer;

enum class ThemeMode { system = 0, light = 1, dark = 2 };

// The toolkit's look built from ENV::isDark and RGB: a palette for the colour
// roles and a style sheet for what a palette cannot say (tool tips, fields).
// Applied to the whole application, so open windows follow at once.
struct ThemeData {
    bool dark = false;
    QPalette palette;
    QString styleSheet;
};

// The one notifier of the look. The root view applies the theme it builds;
// the title strip's switch and the settings pages change it.
class ThemeProvider : public QObject {
    Q_OBJECT
public:
    static ThemeProvider &inst();

    // Derives the look from the stored choice (ENV::resetDarkValue) and builds it.
    ThemeData getTheme();
    // The stored mode ("sysThemeMode", absent: system).
    ThemeMode getThemeMode() const;
    // Stores and applies a mode; "refreshHomePage" follows 300 ms later.
    void setTheme(ThemeMode mode);
    // Tells the listeners (after a new palette was stored and derived).
    void refresh();

    // The palette and the tab labels' style of the look ENV::isDark and RGB
    // hold now, for views that keep up with the look themselves.
    static QPalette palette();
    static QString tabStyleSheet();

    // Builds the theme and puts it on the application and every open widget.
    void apply();

    static constexpr int kRefreshHomeDelayMs = 300;

Q_SIGNALS:
    void changed();

private:
    ThemeProvider();
    QTimer *refreshHome_;
};
