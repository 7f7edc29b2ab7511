/*
 * Paints the status stamp of a bill without keeping a copy of the status: codePoint() and color()
 * read the bill afresh at each paint. The provider's changed signal is what schedules a repaint,
 * so a new status has to be followed by that signal to show up.
 */
#include "forms/bill/common/bill_head_state_image.h"

#include "forms/bill/common/bill_form_providers.h"
#include "model/bill/bill_model.h"
#include "util/bill_theme.h"
#include "util/firm.h"
#include "widgets/ex_icon.h"

#include <QPainter>

BillHeadStateImage::BillHeadStateImage(const BM &bm, BillHeadProvider &provider, QWidget *parent)
    : QWidget(parent), bm_(bm) {
    setObjectName(QStringLiteral("billHeadStateImage"));
    // Presses pass through to whatever lies beneath the stamp.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kSize, kSize);
    connect(&provider, &BillHeadProvider::changed, this, [this] { update(); });
}

int BillHeadStateImage::codePoint() const {
    if (bm_.id < 1)
        return 0;
    const auto it = Firm::billConfigList.constFind(bm_.typeId);
    if (it == Firm::billConfigList.constEnd())
        return 0;
    // A status without its icon shows no stamp.
    return it->statusIcon(bm_.status).value_or(0);
}

QColor BillHeadStateImage::color() const {
    switch (bm_.status) {
    case 0: return BillColor::stampDraft();
    case 1: return RGB::primary;
    // Every status other than 0 and 1 ends here.
    default: return BillColor::stampSecond();
    }
}

void BillHeadStateImage::paintEvent(QPaintEvent *) {
    const int cp = codePoint();
    if (!cp)
        return;
    QPainter p(this);
    ExIcon::paint(p, rect(), cp, color(), kSize);
}
