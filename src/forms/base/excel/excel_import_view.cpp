/*
 * Lays out a title, a note and three numbered cards in a centred row. The caller supplies the
 * texts and two callbacks; the constructor builds the buttons first and then passes them, with a
 * picture for the middle card, to card(). Each card paints its own ground and badge, while its
 * text and foot are ordinary child widgets on top. The step labels are kept in steps_ so that
 * stepTexts() can read them back in card order.
 */
#include "forms/base/excel/excel_import_view.h"

#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/media/load_image.h"
#include "widgets/text/super_rich_text.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace excel_import_view {

constexpr int kCard = 300;
constexpr int kBadge = 40;
constexpr int kGlyphUpload = 0xE67B;

// A rounded card whose numbered badge sits on its top edge.
class StepCard : public QWidget {
public:
    StepCard(int number, QColor colour, QWidget *parent) : QWidget(parent), number_(number), colour_(colour) {
        // Half a badge taller than the card body, 320 by 300, to leave room for the part of the
        // badge above the body.
        setFixedSize(kCard, kCard + kBadge / 2);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeColor::card());
        // The body starts at y = 20 while the badge spans y = 0 to 40, so the card's top edge runs
        // through the badge's centre.
        p.drawRoundedRect(QRectF(0, kBadge / 2.0, kCard, kCard), 12, 12);
        // Centred across the card: x = (300 - 40) / 2 = 130. The badge is painted after the body
        // so that it covers the edge.
        const QRectF badge((kCard - kBadge) / 2.0, 0, kBadge, kBadge);
        p.setBrush(colour_);
        p.drawEllipse(badge);
        QFont f = font();
        // Pixels to points at 96 dpi: 17 px gives 12.75 pt.
        f.setPointSizeF(17 * 72.0 / 96);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
    QColor colour_;
};

ExIconButton *stepButton(const QString &text, const QColor &colour, std::function<void()> onPressed) {
    auto *b = new ExIconButton({.icon = kGlyphUpload,
                                .text = textView(text, TST::onPrimary()),
                                .infoStyle = ButtonInfoStyle::RIT,
                                .padding = Insets::symmetric(10, 5),
                                .color = QColor(Qt::white),
                                .height = 40,
                                .backgroundColor = colour,
                                .borderRadius = Radii::all(6)});
    b->setOnPressed(std::move(onPressed));
    return b;
}

} // namespace excel_import_view

ExcelImportView::ExcelImportView(ExcelImportTexts t, QWidget *parent) : QWidget(parent) {
    using namespace excel_import_view;
    // Needed for the palette's Window colour below to be painted as the ground.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ThemeColor::scaffoldBackground());
    setPalette(pal);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(6);
    title_ = textView(t.title, TST::headline());
    note_ = textView(t.note, TST::note());
    v->addWidget(title_);
    v->addWidget(note_);

    // Only the two callbacks are moved out of t; its step texts are still read further down.
    download_ = stepButton(t.download, ExcelColor::stepDownload(), std::move(t.onDownload));
    upload_ = stepButton(t.upload, ExcelColor::stepUpload(), std::move(t.onUpload));
    auto *picture = new QLabel;
    picture->setPixmap(QPixmap::fromImage(LoadImage::assetImage(QStringLiteral("home/excel"))));
    picture->setAlignment(Qt::AlignCenter);

    auto *row = new QHBoxLayout;
    row->setSpacing(40);
    row->addStretch(1);
    row->addWidget(card(1, ExcelColor::stepDownload(), t.step1, download_));
    row->addWidget(card(2, ExcelColor::stepFill(), t.step2, picture));
    row->addWidget(card(3, ExcelColor::stepUpload(), t.step3, upload_));
    row->addStretch(1);
    // One part of the spare height goes above the row and two below, so the cards sit above the
    // middle.
    v->addStretch(1);
    v->addLayout(row);
    v->addStretch(2);
}

// Builds one card and records its label in steps_, so the order of the calls is the order of
// stepTexts(). The card is made without a parent; adding it to the row layout gives it one, and
// its own layout does the same for the label and foot.
QWidget *ExcelImportView::card(int number, const QColor &colour, const QString &text, QWidget *foot) {
    using namespace excel_import_view;
    auto *c = new StepCard(number, colour, nullptr);
    auto *v = new QVBoxLayout(c);
    // Top margin 20 + 40 = 60, which keeps the text 20 pixels below the badge's lower edge at 40.
    v->setContentsMargins(24, kBadge / 2 + kBadge, 24, 24);
    auto *label = textView(text, {.fontSize = 14.2, .color = ThemeColor::text()});
    steps_.append(label);
    v->addStretch(1);
    v->addWidget(label);
    v->addStretch(1);
    v->addWidget(foot, 0, Qt::AlignHCenter);
    return c;
}

QStringList ExcelImportView::stepTexts() const {
    QStringList out;
    for (const SuperRichText *s : steps_)
        out.append(s->text());
    return out;
}
