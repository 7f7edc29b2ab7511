/*
 * Lays out spec chips in wrapping rows, paints them with quantity badges, and turns a press and
 * release on the same chip into a selection. Height, painting and hit testing go through
 * layoutChips, so what is drawn and what can be clicked agree at a given width. Nothing is cached:
 * specs and quantities are read from the goods object each time, and its changed signal asks for a
 * repaint. With fewer than two specs, or once the goods object is destroyed, the layout is empty,
 * so nothing is painted, the height is zero and a press finds no chip.
 */
#include "widgets/vanto/cart_batch_head.h"

#include "model/bill/cart_goods.h"
#include "util/bill_theme.h"
#include "util/pub_function.h"
#include "util/text_style.h"
#include "util/theme.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace cart_batch_head {
namespace {
constexpr int kSpacing = 12;
constexpr int kRunSpacing = 16;
constexpr int kChipHeight = 28;
constexpr int kChipPad = 14;
constexpr int kBadgeOut = 4; // the badge stands this far outside the chip's corner
constexpr int kEdge = 10;    // room around the chips for the badges

QFont chipFont(const QWidget *w) {
    QFont f = w->font();
    setFontPx(f, 12);
    return f;
}

QFont badgeFont(const QWidget *w) {
    QFont f = w->font();
    setFontPx(f, 10);
    return f;
}
} // namespace
} // namespace cart_batch_head

using namespace cart_batch_head;

CartBatchSpecHead::CartBatchSpecHead(int selectSpecId, CartGoods *goods,
                                     std::function<void(const BillGoodsDataSpec &)> onSelect, QWidget *parent)
    : QWidget(parent), selectSpecId_(selectSpecId), goods_(goods), onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("CartBatchSpecHead"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (goods)
        connect(goods, &CartGoods::changed, this, [this] { update(); });
}

void CartBatchSpecHead::setSelectSpecId(int id) {
    selectSpecId_ = id;
    update();
}

// goods_ is a QPointer, so it turns null when the goods object is destroyed and the count drops to
// 0. The other methods rely on this count before they index specList.
int CartBatchSpecHead::chipCount() const {
    if (!goods_ || goods_->specList.size() < 2)
        return 0;
    return int(goods_->specList.size());
}

// Fills rows from the left, starting at (kEdge, kEdge). At width 200 with three chips 68 wide, the
// first two stand at x 10 and 90; the third would end at 238, beyond 190, so it moves to x 10, y
// 54.
QList<QRect> CartBatchSpecHead::layoutChips(int width) const {
    QList<QRect> out;
    const int n = chipCount();
    if (n == 0)
        return out;
    const QFontMetrics fm(chipFont(this));
    int x = kEdge, y = kEdge;
    for (int i = 0; i < n; ++i) {
        const int w = fm.horizontalAdvance(goods_->specList[i].name) + 2 * kChipPad;
        // The x > kEdge test keeps the first chip of a row where it is. Without it, a chip wider
        // than the widget would leave an empty row above itself.
        if (x > kEdge && x + w > width - kEdge) {
            x = kEdge;
            y += kChipHeight + kRunSpacing;
        }
        out << QRect(x, y, w, kChipHeight);
        x += w + kSpacing;
    }
    return out;
}

// An index out of range gives a null rectangle, which contains no point.
QRect CartBatchSpecHead::chipRect(int index) const { return layoutChips(width()).value(index); }

QString CartBatchSpecHead::badgeText(int index) const {
    if (index < 0 || index >= chipCount())
        return QString();
    const int specId = *goods_->specList[index].id;
    for (const auto &sku : goods_->skuList) {
        // Only a SKU in the same cart state as the goods counts, so a quantity held in another
        // state does not show here.
        if (sku->ids[SkuKey::spec] != specId || sku->cartState != goods_->cartState)
            continue;
        // The first SKU of the spec decides, even when it is empty.
        return sku->qty() == 0 ? QString() : roundToQty(sku->qty());
    }
    return QString();
}

int CartBatchSpecHead::heightForWidth(int width) const {
    const QList<QRect> chips = layoutChips(width);
    if (chips.isEmpty())
        return 0;
    // The last chip is in the lowest row. QRect::bottom() is the last pixel inside, hence the + 1:
    // one row ends at 10 + 28 = 38 and gives 43, two rows give 87.
    return chips.last().bottom() + 1 + kEdge / 2;
}

QSize CartBatchSpecHead::sizeHint() const { return QSize(390, heightForWidth(390)); }

void CartBatchSpecHead::paintEvent(QPaintEvent *) {
    const QList<QRect> chips = layoutChips(width());
    if (chips.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = chipFont(this);
    const QFont small = badgeFont(this);
    const QFontMetrics bm(small);
    for (int i = 0; i < chips.size(); ++i) {
        const BillGoodsDataSpec &spec = goods_->specList[i];
        const bool chosen = *spec.id == selectSpecId_;
        // A 1 px pen is centred on the path, so the half-pixel inset keeps the whole border inside
        // the chip and on full pixels.
        const QRectF r = QRectF(chips[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(chosen ? RGB::primary : ThemeColor::divider(), 1));
        p.setBrush(chosen ? RGB::primary : ThemeColor::canvas());
        p.drawRoundedRect(r, 4, 4);
        p.setFont(font);
        p.setPen(chosen ? ThemeColor::highlight() : KitColor::secondaryText());
        p.drawText(chips[i], Qt::AlignCenter, spec.name);

        const QString badge = badgeText(i);
        if (badge.isEmpty())
            continue;
        // Never narrower than it is high, so a short number sits in a circle and a longer one in a
        // pill. With a font height of 12, text 5 wide gives 14 by 14 and text 20 wide gives 28 by
        // 14.
        const int bw = std::max(bm.horizontalAdvance(badge) + 8, bm.height() + 2);
        const int bh = bm.height() + 2;
        // Anchored at the right, so a longer number grows leftwards over the chip, and the badge
        // always ends kBadgeOut beyond the chip's right edge.
        const QRectF b(chips[i].right() + kBadgeOut - bw + 1, chips[i].top() - kBadgeOut, bw, bh);
        const QColor fill = !chosen ? BillColor::otherBadge() : goods_->cartState == 1 ? BillColor::gift()
                                                                                        : BillColor::chosenBadge();
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(b, bh / 2.0, bh / 2.0);
        p.setFont(small);
        p.setPen(Qt::white);
        p.drawText(b, Qt::AlignCenter, badge);
    }
}

void CartBatchSpecHead::mousePressEvent(QMouseEvent *e) {
    pressed_ = -1;
    const QList<QRect> chips = layoutChips(width());
    for (int i = 0; i < chips.size(); ++i)
        if (chips[i].contains(e->position().toPoint()))
            pressed_ = i;
}

void CartBatchSpecHead::mouseReleaseEvent(QMouseEvent *e) {
    const int index = pressed_;
    pressed_ = -1;
    // The layout is computed afresh, so if the specs changed between press and release, an index
    // that no longer exists is dropped here.
    if (index < 0 || !chipRect(index).contains(e->position().toPoint()) || index >= chipCount())
        return;
    // A copy, because the callback may change the goods and with them the list a reference would
    // point into. The new id is stored first, so the callback already sees it through
    // selectSpecId().
    const BillGoodsDataSpec spec = goods_->specList[index];
    selectSpecId_ = *spec.id;
    update();
    if (onSelect_)
        onSelect_(spec);
}
