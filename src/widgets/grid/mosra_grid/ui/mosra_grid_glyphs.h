#pragma once

#include "widgets/button/pressable.h"

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>

class QPainter;
struct MosraTextStyle;

// `base` at a grid text style's size and weight.
QFont mosraTextFont(const QFont &base, const MosraTextStyle &style);

// The few toolkit glyphs of the grid's pop-ups (drop-down arrow, calendar,
// clock, chevrons, drag handle, add, remove, clear), drawn from the
// Material Icons font the icon table maps to.
namespace MosraGlyph {
constexpr char16_t arrowDropDown = 0xe5c5;
constexpr char16_t calendar = 0xe935;
constexpr char16_t clock = 0xe192;
constexpr char16_t chevronLeft = 0xe5cb;
constexpr char16_t chevronRight = 0xe5cc;
constexpr char16_t dragHandle = 0xe945;
constexpr char16_t add = 0xe145;
constexpr char16_t remove = 0xe15b;
constexpr char16_t clear = 0xe14c;

// Centred in `box`, turned by `degrees` clockwise about its centre.
void paint(QPainter &p, const QRectF &box, char16_t glyph, const QColor &color, double size, double degrees = 0);
} // namespace MosraGlyph

struct MosraGlyphButtonArgs {
    char16_t glyph = MosraGlyph::add;
    QColor color;
    double size = 18;
    double degrees = 0;
    double padding = 0;
    std::function<void()> onPressed{};
};

// A flat button of one glyph; it never takes the keyboard focus, so the
// field or grid beside it keeps it.
class MosraGlyphButton : public Pressable {
    Q_OBJECT
public:
    explicit MosraGlyphButton(MosraGlyphButtonArgs args, QWidget *parent = nullptr);

    const MosraGlyphButtonArgs &args() const { return args_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    bool hasClick() const override { return bool(args_.onPressed); }
    void click() override { call(args_.onPressed); }

private:
    MosraGlyphButtonArgs args_;
};
