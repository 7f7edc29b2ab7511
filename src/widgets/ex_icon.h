#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <optional>

class QPainter;

struct ExIconArgs {
    std::optional<QColor> color; // none: the surrounding icon colour
    std::optional<double> size;  // none: the surrounding icon size (24 outside any)
};

// An icon of the app's icon font, named by its code point. The code points
// map to glyphs of the Material Icons font; an unknown code point draws a
// crossed box so it is seen, and is remembered for the tests.
class ExIcon : public QWidget {
    Q_OBJECT
public:
    explicit ExIcon(int codePoint, ExIconArgs args = {}, QWidget *parent = nullptr);

    int codePoint() const { return codePoint_; }
    QColor effectiveColor() const;
    double effectiveSize() const;

    QSize sizeHint() const override;

    // The glyph text of a code point, or a null string when it has none.
    static QString glyph(int codePoint);
    static QList<int> knownCodePoints();
    // Code points asked for that have no glyph, since start.
    static QList<int> unknownSeen();
    static QString fontFamily();
    static void paint(QPainter &p, const QRectF &box, int codePoint, const QColor &color, double size);

    // Sets what icons inside `w` take when they have no colour or size of their own.
    static void setIconTheme(QWidget *w, std::optional<QColor> color, std::optional<double> size);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int codePoint_;
    ExIconArgs args_;
};
