/*
 * Puts up a loading toast: a dark box with a spinner, a line of text and a thin bar. setProgress()
 * stores the numbers in the dialog, and the bar, which holds a pointer back to it, reads them each
 * time it paints. showToast() builds a dialog without a parent and passes it to the toast host for
 * display.
 */
#include "widgets/dialog/loading_dialog.h"

#include "widgets/circular_progress.h"
#include "widgets/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"
#include "widgets/toast_host.h"

#include <QPainter>
#include <algorithm>

namespace {
// A thin bar of the share done, on the dark box.
class ValueBar : public QWidget {
public:
    explicit ValueBar(const LoadingDialog *box) : box_(box) { setFixedSize(160, 4); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(KitColor::glassBox());
        p.drawRoundedRect(QRectF(rect()), 2, 2);
        // With no positive maximum the empty track alone is drawn, and the division below never
        // meets a zero.
        if (box_->maximum() <= 0)
            return;
        // The cast avoids integer division: 3 of 12 gives 0.25, so 40 of the 160 pixels are
        // filled; 15 of 12 is held at 1.
        const double share = std::clamp(double(box_->value()) / box_->maximum(), 0.0, 1.0);
        p.setBrush(KitColor::loadingSpinner());
        p.drawRoundedRect(QRectF(0, 0, width() * share, height()), 2, 2);
    }

private:
    const LoadingDialog *box_;
};
} // namespace

LoadingDialog::LoadingDialog(const QString &title, QWidget *parent) : QWidget(parent), title_(title) {
    auto *spinner = new CircularProgress({.color = KitColor::loadingSpinner(), .strokeWidth = 4});
    text_ = textView(title, TST::onPrimary(13));
    bar_ = new ValueBar(this);
    bar_->hide();
    auto *box = new FlexList({spinner, sizedBox(0, 16), text_, sizedBox(0, 10), bar_},
                             FlexListArgs{.axis = FlexAxis::column,
                                          .mainAlignment = MainAxisAlignment::center,
                                          .mainSize = MainAxisSize::min,
                                          .padding = Insets::all(20),
                                          .color = KitColor::loadingBox(),
                                          .borderRadius = Radii::all(10)});
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setMainAlignment(MainAxisAlignment::center);
    l->addWidget(box);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString LoadingDialog::text() const { return text_->text(); }

void LoadingDialog::setProgress(int value, int maximum, const QString &text) {
    value_ = value;
    maximum_ = maximum;
    if (!text.isEmpty())
        text_->setText(text);
    // A maximum of 0 or less hides the bar again, so setProgress(0, 0, text) changes the text
    // alone.
    bar_->setVisible(maximum > 0);
    bar_->update();
}

LoadingDialog *LoadingDialog::showToast(const QString &title) {
    ToastHost *host = ToastHost::instance();
    // Without a toast host the result is null, so callers check it before reporting progress.
    if (!host)
        return nullptr;
    auto *dialog = new LoadingDialog(title);
    host->showWidget(dialog, kDurationMs, ToastPosition::center());
    return dialog;
}
