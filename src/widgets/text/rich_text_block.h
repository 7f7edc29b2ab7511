#pragma once

#include "widgets/text/super_rich_text.h"

#include <QFont>
#include <QRectF>
#include <QTextLayout>
#include <memory>
#include <optional>

class QPainter;

// A marked text laid out at one width: what SuperRichText draws.
struct RichTextLaid {
    std::unique_ptr<QTextLayout> layout;
    QString shown;
    double height = 0;
    double naturalWidth = 0;
    int lines = 0;
};

// What a layout's colours and sizes were taken from: the light or dark look, the
// palette and the font scale. A layout made under another look is made again.
quint64 richTextLook();

// Lays out `spans` at `width` as SuperRichText does (line limit, ellipsis, line
// heights), every size times `scale`.
RichTextLaid layRichText(const QList<TextSpan> &spans, const SuperRichTextArgs &args, const QFont &font, double width,
                         double scale = 1.0);

// A SuperRichText without a widget, for views that paint many texts: laid out
// once for the width it is drawn at, and drawn from that layout afterwards.
class RichTextBlock {
public:
    RichTextBlock() = default;
    RichTextBlock(const QList<MarkerText> &markers, const QString &text, SuperRichTextArgs args = {});

    const QString &text() const { return text_; }
    // The width of the text unwrapped (its widest line).
    double naturalWidth(const QFont &font) const;
    int heightForWidth(double width, const QFont &font) const;
    // Drawn in `box` as SuperRichText draws itself in its rectangle.
    void paint(QPainter &p, const QRectF &box, const QFont &font) const;

private:
    const RichTextLaid &laidAt(double width, const QFont &font) const;

    QString text_;
    SuperRichTextArgs args_;
    QList<TextSpan> spans_;
    mutable std::optional<RichTextLaid> laid_;
    mutable double laidWidth_ = -1;
    mutable QFont laidFont_;
    mutable quint64 laidLook_ = 0;
    mutable std::optional<double> natural_;
    mutable QFont naturalFont_;
};
