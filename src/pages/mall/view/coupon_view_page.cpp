/*
 * Builds the page that edits a coupon block: three colour swatches, a switch for showing all
 * coupons and a preview of the block. The controls write straight into settings_, which is also
 * what the preview is drawn from and what save() serialises. Choosing a swatch goes through
 * chooseSwatch() to redraw(), which updates the swatch frames and rebuilds the preview. Callbacks
 * and the save coroutine hold a QPointer, since the page may be gone when they run.
 */
#include "pages/mall/view/coupon_view_page.h"

#include "forms/login/login_parts.h"
#include "pages/mall/promote/coupon_info_page.h"
#include "pages/mall/widgets/mall_previews.h"
#include "util/mall_theme.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/common_widget.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace coupon_view_page {
namespace {

constexpr int kCouponSwatchWidth = 60;
constexpr int kCouponSwatchHeight = 30;

// Gives the look of swatch n, with a 2 pixel border if it is the chosen one. QList::at() needs n
// within 0 to 2.
BoxDecoration couponSwatchLook(int n, bool framed) {
    BoxDecoration d;
    d.color = CouponViewPage::swatchColors().at(n);
    d.radius = Radii::all(4);
    if (framed)
        d.border = BorderSide{CouponViewPage::frameColors().at(n), 2};
    return d;
}

// Tells whether there is anything to preview. Entries can be null, so a list holding only nulls
// counts as empty, like a missing list.
bool blockHasCoupons(const MallCouponEntity &s) {
    if (!s.data)
        return false;
    for (const auto &c : *s.data)
        if (c)
            return true;
    return false;
}

} // namespace
} // namespace coupon_view_page

using namespace coupon_view_page;

// The list is built on the first call and then shared by reference.
const QList<QColor> &CouponViewPage::swatchColors() {
    static const QList<QColor> colors{MallColor::couponSwatch(0), MallColor::couponSwatch(1), MallColor::couponSwatch(2)};
    return colors;
}

const QList<QColor> &CouponViewPage::frameColors() {
    static const QList<QColor> colors{MallColor::couponSwatchFrame(0), MallColor::couponSwatchFrame(1),
                                      MallColor::couponSwatchFrame(2)};
    return colors;
}

CouponViewPage::CouponViewPage(MallCouponEntity settings, std::optional<MallHomeData> block, QWidget *parent)
    : InfoPageState(parent), settings_(std::move(settings)), block_(std::move(block)) {
    setObjectName(QStringLiteral("CouponViewPage"));
    // A block stored without the switch shows all coupons, as a new block does.
    if (!settings_.showAll.isSet())
        settings_.showAll = true;
}

// Turns the stored style, counted from 1, into a swatch index counted from 0: style 3 gives 2. A
// missing style, 0 or anything above 3 gives no index, and then no swatch is framed.
std::optional<int> CouponViewPage::framed() const {
    const int style = settings_.colorStyle.value_or(0);
    return style >= 1 && style <= 3 ? std::optional<int>(style - 1) : std::nullopt;
}

QList<QWidget *> CouponViewPage::buildHeaderActions() {
    const QPointer<CouponViewPage> self(this);
    return promote_fields::saveActions(this, [self] {
        if (self)
            (void)self->save();
    }, save_);
}

QWidget *CouponViewPage::buildBody() {
    const QPointer<CouponViewPage> self(this);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(15, 15, 15, 20);
    col->setSpacing(12);
    col->addWidget(textView(QStringLiteral("优惠券颜色"), TST::body()));

    auto *swatchRow = new QWidget;
    auto *sh = new QHBoxLayout(swatchRow);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->setSpacing(15);
    // Both lists restart empty, so that redraw() reaches only the boxes made below and index n
    // matches swatch n.
    swatches_.clear();
    swatchBoxes_.clear();
    for (int n = 0; n < 3; ++n) {
        // The box takes no presses itself, leaving them to the TapBox around it.
        auto *box = new DecoratedBox(nullptr, {.decoration = couponSwatchLook(n, framed() == n), .takesPresses = false});
        auto *tap = new TapBox(box, {.onPressed =
                                         [self, n] {
                                             if (self)
                                                 self->chooseSwatch(n);
                                         },
                                     .radius = Radii::all(4),
                                     .shade = false});
        tap->setFixedSize(kCouponSwatchWidth, kCouponSwatchHeight);
        tap->setObjectName(QStringLiteral("swatch%1").arg(n));
        swatchBoxes_ << box;
        swatches_ << tap;
        sh->addWidget(tap);
    }
    sh->addStretch();
    col->addWidget(swatchRow);

    auto *title = new SuperRichText({{QStringLiteral("┋"), TST::caption()}},
                                    QStringLiteral("显示全部优惠券\n┋不勾选仅显示可用优惠券┋"), {.style = TST::body()});
    // The switch only records its value in settings_, which the next save sends; it does not
    // rebuild the preview.
    showAll_ = new ItemSwitch({.title = title,
                               .titleWidth = 260,
                               .value = settings_.showAll.get(),
                               .onChanged = [self](bool on) {
                                   if (self)
                                       self->settings_.showAll = on;
                               }});
    showAll_->setObjectName(QStringLiteral("showAllSwitch"));
    col->addWidget(showAll_);

    auto *holder = new QWidget;
    previewBox_ = new QVBoxLayout(holder);
    previewBox_->setContentsMargins(0, 0, 0, 0);
    previewBox_->setSpacing(8);
    col->addWidget(holder);
    col->addStretch();
    redraw();
    return body;
}

// Stores the style counted from 1, so swatch 1 is saved as 2 and framed() turns it back into 1. An
// index outside 0 to 2 is ignored.
void CouponViewPage::chooseSwatch(int n) {
    if (n < 0 || n > 2)
        return;
    settings_.colorStyle = n + 1;
    redraw();
}

void CouponViewPage::redraw() {
    // Every swatch is restyled, since the previously chosen one has to lose its frame. An empty
    // framed() equals no n.
    for (int n = 0; n < swatchBoxes_.size(); ++n)
        swatchBoxes_[n]->setDecoration(couponSwatchLook(n, framed() == n));
    if (!previewBox_)
        return;
    while (QLayoutItem *item = previewBox_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once because deleteLater() leaves the widget alive until control is back
            // in the event loop.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old preview is about to be deleted, so the pointer is cleared in case no new one
    // follows.
    preview_ = nullptr;
    if (!blockHasCoupons(settings_))
        return;
    previewBox_->addWidget(textView(QStringLiteral("效果预览："), TST::body()));
    preview_ = new CouponListWidget(settings_);
    preview_->setObjectName(QStringLiteral("couponPreview"));
    // The fixed vertical policy holds the preview at its hinted height, leaving spare room to the
    // stretch below.
    preview_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    previewBox_->addWidget(preview_);
}

QCoro::Task<> CouponViewPage::save() {
    if (saving_)
        co_return;
    const QPointer<CouponViewPage> self(this);
    saving_ = true;
    // No other statement here clears saving_, so a retry after a failed request depends on this
    // guard. It gets the QPointer because the page may be gone when the coroutine ends.
    login_parts::BusyReset<CouponViewPage> reset{self, &CouponViewPage::saving_};
    using Json = nlohmann::ordered_json;
    const std::optional<int> homeId = block_ ? block_->id : std::nullopt;
    Json body{{"home_id", homeId ? Json(*homeId) : Json()}, {"coupon", settings_.toJson()}};
    // An existing block is updated with PUT and a new one created with POST, where home_id is
    // null.
    auto sending = promote_fields::send(block_ ? Method::PUT : Method::POST, QStringLiteral("mall/coupon/widget_info"), std::move(body));
    // The request is awaited before self is tested, as the page can close meanwhile. On failure it
    // stays open with its settings kept.
    if (!co_await std::move(sending) || !self)
        co_return;
    Toast::show(QStringLiteral("保存成功！"));
    Routes::inst().back(true);
}
