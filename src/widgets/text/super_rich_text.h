#pragma once

#include "util/text_style.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

struct RichTextLaid;

// A marker and the style of the runs it encloses.
struct MarkerText {
    QString marker;
    TextStyle style;
};

enum class TextOverflow { clip, fade, ellipsis, visible };

struct SuperRichTextArgs {
    std::optional<TextStyle> style; // unmarked parts; its size and weight are the base of the runs
    Qt::Alignment textAlign = Qt::AlignLeft;
    std::optional<int> maxLines;
    TextOverflow overflow = TextOverflow::visible;
    bool softWrap = true;
    // A figure: one line that neither wraps nor cuts; where the width is short
    // it is drawn smaller, down to kFitFloor of its size.
    bool fitWidth = false;
};

struct TextSpan {
    QString text;
    TextStyle style;
    bool operator==(const TextSpan &) const = default;
};

// One text whose runs between a pair of markers ("┋12┋") are drawn in that
// marker's style, the markers hidden. Laid out and drawn as one text layout.
class SuperRichText : public QWidget {
    Q_OBJECT
public:
    SuperRichText(QList<MarkerText> markers, const QString &text, SuperRichTextArgs args = {},
                  QWidget *parent = nullptr);
    ~SuperRichText() override;

    // The spans of `text`, left to right. A marker opens a run only where the
    // same marker closes it later on the same line; an unpaired marker is
    // ordinary text. At one place, the earlier marker of the list wins.
    static QList<TextSpan> parse(const QList<MarkerText> &markers, const QString &text,
                                 const std::optional<TextStyle> &style);

    void setText(const QString &text);
    QString text() const { return text_; }
    // The text as shown: the spans joined, markers gone.
    QString shownText() const;
    const QList<TextSpan> &spans() const { return spans_; }
    // The style a span is drawn in: the defaults of the surrounding text under it.
    TextStyle resolvedStyle(const TextSpan &span) const;
    // Lines the text takes at the current width, after the line limit.
    int lineCount() const;
    // The text of the lines as laid out (an ellipsis included where cut).
    QStringList visibleLines() const;
    Qt::Alignment textAlign() const { return args_.textAlign; }
    // The widest line as drawn, and the size it is drawn at (below 1 for a
    // fitted figure in a short width).
    double shownWidth() const;
    double shownScale() const {
        (void)shownLayout();
        return shownScale_;
    }
    static constexpr double kFitFloor = 0.6;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return args_.softWrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *e) override;

private:
    struct Laid;
    Laid layoutFor(double width) const;
    // The text laid out at the widget's width, kept until the text, width, font
    // or look (colours are set in the layout) changes.
    const RichTextLaid &shownLayout() const;
    void rebuild();

    QList<MarkerText> markers_;
    QString text_;
    SuperRichTextArgs args_;
    QList<TextSpan> spans_;
    // The text laid out without a width limit: the size hints, and the height
    // at any width it fits in (no line wraps there).
    struct Natural {
        double width = 0, height = 0;
        int lines = 0, layoutLines = 0;
        double floorWidth = 0; // a fitted figure's width at its smallest
    };
    const Natural &natural() const;
    void forgetSizes();

    // Sizes of the current text, asked for many times by nested layouts, and
    // at several widths each time (hint, minimum, the width given).
    mutable std::optional<Natural> natural_;
    static constexpr int kHeightsKept = 4;
    mutable std::array<std::pair<int, int>, kHeightsKept> heights_{}; // width (-1: none), height
    mutable int nextHeight_ = 0;
    mutable std::unique_ptr<RichTextLaid> shown_;
    mutable int shownWidth_ = -1;
    mutable quint64 shownLook_ = 0;
    mutable double shownScale_ = 1;
};

// A plain text in one style: a SuperRichText without markers.
SuperRichText *textView(const QString &text, const TextStyle &style = {}, QWidget *parent = nullptr);
// A figure in one style: whole on one line, smaller where its place is short.
SuperRichText *figureView(const QString &text, const TextStyle &style = {}, QWidget *parent = nullptr);
