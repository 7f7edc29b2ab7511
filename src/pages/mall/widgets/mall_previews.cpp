/*
 * Builds the storefront's preview blocks from entity data and a given width. The search bar and
 * the carousel paint themselves; the others build their child widgets once in the constructor and
 * have no setter, so changed data means a new widget. Goods blocks work out one card width from
 * the available width and column count, then hand the cards to a grid that uses the same gap and
 * column count. In the carousel the timer, the animation and the mouse all move one fractional
 * page position, and painting derives what is visible from it. Missing optional fields are skipped
 * or replaced by defaults, so partly filled blocks can be shown while they are edited.
 */
#include "pages/mall/widgets/mall_previews.h"
#include "clock/clock.h"

#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/mall_theme.h"
#include "util/theme.h"
#include "widgets/count_down.h"
#include "widgets/ex_icon.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/layout/flex_grid.h"
#include "widgets/layout/flex_list.h"
#include "util/state_page/frame_parts.h"
#include "widgets/media/load_image.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/media/net_image_cache.h"
#include "widgets/text/super_rich_text.h"

#include <QDateTime>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace mall_previews {
namespace {

constexpr int kSearchIcon = 59260;
constexpr int kForwardIcon = 59023;
constexpr int kPhoneIcon = 58923;
constexpr int kCartIcon = 59022;

// Query suffixes that travel with a picture name to the image loader. The crop variants ask for a
// centred square of the stated size, so small frames need not fetch the full picture.
const QString kWebp = QStringLiteral("?imageMogr2/format/webp");
const QString kCrop1000 = QStringLiteral("?imageMogr2/crop/1000x1000/gravity/center/format/webp");
const QString kCrop400 = QStringLiteral("?imageMogr2/crop/400x400/gravity/center");
const QString kCrop200 = QStringLiteral("?imageMogr2/crop/200x200/gravity/center");

QColor pinkRed() { return MallColor::countdown(); }

// Margins are set even when `pad` is empty, because a new layout would otherwise take the platform
// style's default margins and shift the blocks. Fractional insets are cut to whole pixels.
QVBoxLayout *column(QWidget *w, Insets pad = {}, int spacing = 0) {
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(int(pad.left), int(pad.top), int(pad.right), int(pad.bottom));
    l->setSpacing(spacing);
    return l;
}

// The line limit also decides the overflow: with `lines` set the text ends in an ellipsis, without
// it the whole text stays visible.
SuperRichText *label(const QString &text, TextStyle style, std::optional<int> lines = std::nullopt) {
    auto *t = new SuperRichText({}, text, {.style = style, .maxLines = lines,
                                           .overflow = lines ? TextOverflow::ellipsis : TextOverflow::visible});
    return t;
}

QWidget *picture(const QString &name, const QString &style, double width, std::optional<double> height,
                 double radius, BoxFit fit = BoxFit::cover) {
    return new LoadImage({.path = name, .width = width, .height = height, .fit = fit, .style = style, .radius = radius});
}

QWidget *goodsCard(const std::optional<QString> &photo, const QString &name, std::optional<double> price, double w,
                   int columns, double radius) {
    return new GoodsColumnWidget({.photo = photo, .name = name, .price = price, .size = w,
                                  .nameStyle = TextStyle{.fontSize = mallCardNameSize(columns), .color = ThemeColor::text()},
                                  .radius = radius});
}

// The goods grid of the storefront: n cards a row, 10 px apart.
QWidget *goodsGrid(QList<QWidget *> cards, int columns) {
    // The gap of 10 and the lower bound of one column must match mallCardWidth(), or the cards no
    // longer fill the row exactly.
    return new FlexGrid(cards, 10, std::max(1, columns));
}

// Folds a missing value and an empty string into one case, so callers need a single isEmpty()
// test.
QString text(const Opt<QString> &t) { return t.value_or(QString()); }

} // namespace
} // namespace mall_previews

using namespace mall_previews;

double mallCardWidth(double available, int columns) {
    const int n = std::max(1, columns);
    return (available - 10.0 * (n - 1)) / n;
}

double mallCardNameSize(int columns) { return columns <= 1 ? 15 : columns == 2 ? 13.6 : 11; }

// ---- search bar

MallSearchWidget::MallSearchWidget(QWidget *parent) : QWidget(parent) {
    setFixedHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MallSearchWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeColor::canvas());
    // Half the height as corner radius turns both ends into half circles.
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    QFont f = font();
    // Converts 11 px at 96 dpi to points: 11 * 72 / 96 = 8.25.
    f.setPointSizeF(11 * 72.0 / 96);
    p.setFont(f);
    const QString t = QStringLiteral("搜索  ");
    const double tw = QFontMetricsF(f).horizontalAdvance(t);
    // Centres text and the 18 px icon as one unit; the two trailing spaces in the text form the
    // gap between them. With a width of 200 and a text 40 wide, the text starts at 71 and the icon
    // at 111.
    const double x = (width() - tw - 18) / 2;
    p.setPen(ThemeColor::hint());
    p.drawText(QRectF(x, 0, tw, height()), Qt::AlignVCenter | Qt::AlignLeft, t);
    ExIcon::paint(p, QRectF(x + tw, (height() - 18) / 2.0, 18, 18), kSearchIcon, ThemeColor::hint(), 18);
}

// ---- carousel

MallSwiperWidget::MallSwiperWidget(MallSwiperEntity settings, QList<ImgData> images, bool draggable, QWidget *parent)
    : QWidget(parent), draggable_(draggable), timer_(new QTimer(this)), move_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("mallSwiper"));
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth(), and the height would not follow
    // the width and ratio.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    timer_->setInterval(3000);
    connect(timer_, &QTimer::timeout, this, &MallSwiperWidget::next);
    move_->setDuration(300);
    move_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(move_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        pos_ = v.toDouble();
        update();
    });
    // Runs when a move reaches its end; stop() does not trigger it. Targets may lie outside the
    // page range, so the position is folded back here: with three pages 3 becomes 0 and -1 becomes
    // 2. The second modulo is needed because % keeps the sign of a negative number, and the lower
    // bound of 1 prevents a division by zero.
    connect(move_, &QVariantAnimation::finished, this, [this] {
        const int n = std::max(1, pageCount());
        current_ = ((int(std::lround(pos_)) % n) + n) % n;
        pos_ = current_;
        update();
    });
    // Painting requests network pictures that may not have arrived yet, so a repaint follows each
    // finished download. The address is ignored, which at worst costs an extra repaint.
    connect(&NetImageCache::instance(), &NetImageCache::finished, this, [this](const QString &) { update(); });
    // Comes last because setData() already uses the timer and the animation.
    setData(std::move(settings), std::move(images));
}

// Replaces the content in place and keeps the current page when it still exists. The shape is
// compared before the members are overwritten; only a new ratio or picture count can change the
// height, so other changes need just a repaint.
void MallSwiperWidget::setData(MallSwiperEntity settings, QList<ImgData> images) {
    const bool sameShape = settings.ratio == settings_.ratio && images.size() == images_.size();
    settings_ = std::move(settings);
    images_ = std::move(images);
    // Tested against the new count. On page 3 of four pictures, a list of three gives 3 >= 3 and
    // returns to page 0. An empty list also lands here, which stops a running move.
    if (current_ >= pageCount()) {
        move_->stop();
        current_ = 0;
        pos_ = 0;
    }
    if (!sameShape)
        updateGeometry();
    syncTimer();
    update();
}

bool MallSwiperWidget::autoPlays() const { return timer_->isActive(); }

// Single place that decides whether the carousel turns by itself, called after changes of data or
// visibility and after a drag. Starting a running timer restarts its interval, so a full 3 s pass
// after each of these events.
void MallSwiperWidget::syncTimer() {
    if (pageCount() >= 2 && isVisible())
        timer_->start();
    else
        timer_->stop();
}

void MallSwiperWidget::showEvent(QShowEvent *) { syncTimer(); }
void MallSwiperWidget::hideEvent(QHideEvent *) { syncTimer(); }

// Height is width times ratio, rounded: 375 at 0.5 gives 188. Without pictures the carousel takes
// no height.
int MallSwiperWidget::heightForWidth(int w) const {
    return images_.isEmpty() ? 0 : int(std::lround(w * ratio()));
}

QSize MallSwiperWidget::sizeHint() const {
    const int w = width() > 0 ? width() : 375;
    return {w, heightForWidth(w)};
}

// Animates from the position reached so far, so a change during a move does not jump. The
// animation has to be stopped first, since start() has no effect on a running one. `target` is a
// page position that may pass either end; the finished handler folds it back.
void MallSwiperWidget::goTo(double target) {
    move_->stop();
    move_->setStartValue(pos_);
    move_->setEndValue(target);
    move_->start();
}

void MallSwiperWidget::next() {
    if (pageCount() < 2)
        return;
    // Not wrapped on purpose of direction: from page 2 of three the target is 3, which is painted
    // as page 0, so the loop slides on forwards instead of running back through all pages.
    goTo(std::round(pos_) + 1);
}

// Returns the picture for a valid index, or a null image when there is none to show yet;
// paintEvent() then fills the page with a plain colour. Network pictures are asked from the shared
// cache at each paint, while files and bytes are decoded here and kept in `local_`.
QImage MallSwiperWidget::pictureOf(int index) {
    const ImgData &img = images_[index];
    if (img.source == ImgSource::net) {
        QImage out;
        NetImageCache::instance().request(ImageUtils::imageUrl(img.path, kWebp), &out);
        return out;
    }
    // Byte pictures are keyed by position plus name, since they need not have a path; other local
    // pictures are keyed by path.
    const QString key = img.source == ImgSource::bytes ? QStringLiteral("bytes:%1").arg(index) + img.name : img.path;
    auto it = local_.constFind(key);
    if (it == local_.constEnd()) {
        QImage read = img.bytes ? QImage::fromData(*img.bytes) : QImage(img.path);
        // A failed read is stored as a null image too, so an unreadable file is not opened again
        // on each frame.
        it = local_.insert(key, read);
    }
    return *it;
}

void MallSwiperWidget::paintEvent(QPaintEvent *) {
    const int n = pageCount();
    if (n == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double W = width(), H = height();
    const bool cards = settings_.style.value_or(0) != 0;
    // In card style a page takes 90% of the width and the neighbours show at the sides. At W = 400
    // a page is 360 wide and starts at 20, so the next one begins at 380 before scaling.
    const double pageW = cards ? W * 0.9 : W;
    const double left0 = (W - pageW) / 2;
    // Four candidates cover each position: at 1.5 these are pages 0 to 3, of which the ones out of
    // view are skipped below.
    const int first = int(std::floor(pos_)) - 1;
    for (int k = first; k <= first + 3; ++k) {
        const double offset = k - pos_; // 0: the page in the middle
        const double x = left0 + offset * pageW;
        // The comparisons are strict. In the full-width style a neighbour that just touches the
        // edge at rest still passes, so its picture is requested before it slides in.
        if (x + pageW < 0 || x > W)
            continue;
        QRectF box(x, 0, pageW, H);
        if (cards) {
            // Full size in the middle, shrinking evenly to 0.95 at one page away; halfway the
            // factor is 0.975. The box shrinks around its own centre, so page spacing stays the
            // same.
            const double scale = 0.95 + 0.05 * std::max(0.0, 1 - std::abs(offset));
            box = QRectF(box.center().x() - pageW * scale / 2, (H - H * scale) / 2, pageW * scale, H * scale);
        }
        // `k` may be negative or beyond the last page. Folding it makes the pages loop: with three
        // pictures at position 0, k = -1 shows picture 2 on the left.
        const QImage img = pictureOf(((k % n) + n) % n);
        QPainterPath clip;
        clip.addRoundedRect(box, 9, 9);
        if (img.isNull()) {
            p.fillPath(clip, ThemeColor::canvas());
            continue;
        }
        paintPicture(p, box, img, BoxFit::cover, clip);
    }
    if (showsMarkers()) {
        // Each marker is 20 px wide with 1 px between them, hence the step of 21 below. Three
        // markers take 62 px and are centred as a group.
        const double total = n * 20 + (n - 1) * 1;
        double x = (W - total) / 2;
        // Taken from the moving position rather than `current_`, so the marker changes halfway
        // through a move or drag.
        const int shown = ((int(std::lround(pos_)) % n) + n) % n;
        for (int i = 0; i < n; ++i, x += 21)
            p.fillRect(QRectF(x, H - 10 - 2, 20, 2), i == shown ? RGB::primary : MallColor::pageMarker());
    }
}

// Starts a drag by freezing the page where it is, even in the middle of a move. The timer stops so
// the page does not turn while held; the release handler starts it again. A set `dragFrom_` marks
// the drag for the other two handlers.
void MallSwiperWidget::mousePressEvent(QMouseEvent *e) {
    if (!draggable_ || pageCount() < 2)
        return QWidget::mousePressEvent(e);
    move_->stop();
    dragFrom_ = e->position().x();
    dragPos_ = pos_;
    timer_->stop();
}

void MallSwiperWidget::mouseMoveEvent(QMouseEvent *e) {
    if (!dragFrom_)
        return QWidget::mouseMoveEvent(e);
    const double pageW = settings_.style.value_or(0) != 0 ? width() * 0.9 : width();
    // Dragging left raises the position: 90 px to the left on a 360 px page adds 0.25. The divisor
    // is at least 1 in case the widget has no width.
    pos_ = dragPos_ - (e->position().x() - *dragFrom_) / std::max(1.0, pageW);
    update();
}

void MallSwiperWidget::mouseReleaseEvent(QMouseEvent *e) {
    if (!dragFrom_)
        return QWidget::mouseReleaseEvent(e);
    dragFrom_.reset();
    const double moved = pos_ - dragPos_;
    // A drag shorter than 15% of a page returns to the starting page; a longer one continues in
    // its direction. From page 1, 1.1 goes back to 1, 1.25 goes on to 2 and 0.7 goes to 0.
    goTo(std::abs(moved) < 0.15 ? std::round(dragPos_) : moved > 0 ? std::ceil(pos_) : std::floor(pos_));
    syncTimer();
}

// ---- brochure

MallAlbumWidget::MallAlbumWidget(const MallAlbumEntity &album, int columns, double width, QWidget *parent)
    : QWidget(parent) {
    // Empty entries are dropped first, so the branches below can index and count `goods` directly.
    // Each style has its own branch and its own layout; a value other than 0, 1 or 2 adds no
    // content.
    setObjectName(QStringLiteral("mallAlbum"));
    QList<MallAlbumGoodsList> goods;
    for (const auto &g : album.goodsList.value_or(QList<Opt<MallAlbumGoodsList>>()))
        if (g)
            goods.append(*g);
    // A brochure without an id shows a placeholder picture. Its width is reduced by 20 to fit the
    // 10 px margins: at 375 it measures 355 by 170.4.
    if (!album.id) {
        auto *l = column(this, Insets::all(10));
        auto *img = new LoadImage({.path = QStringLiteral("mall/empty_album"), .source = ImgSource::asset,
                                   .width = width - 20, .height = (width - 20) * 0.48, .radius = 9});
        img->setObjectName(QStringLiteral("emptyAlbum"));
        l->addWidget(img);
        return;
    }
    const int style = album.style.value_or(0);
    // Name and caption for styles 0 and 1; style 2 places its own over the picture. The spacing is
    // added together with the text, so an absent name or caption leaves no gap.
    const auto heads = [&](QVBoxLayout *l, int captionBelow) {
        if (!album.name.isEmpty()) {
            l->addSpacing(5);
            l->addWidget(label(album.name, TST::bigPrimaryBold().merged({.color = ThemeColor::text()}), 2));
            l->addSpacing(5);
        }
        if (!text(album.caption).isEmpty()) {
            l->addSpacing(5);
            l->addWidget(label(text(album.caption), TextStyle{.fontSize = 12, .color = ThemeColor::hint()}));
            l->addSpacing(captionBelow);
        }
    };
    if (style == 0) {
        auto *l = column(this);
        heads(l, 5);
        if (!album.image.isEmpty()) {
            l->addSpacing(10);
            l->addWidget(picture(album.image, kCrop1000, width, width * 0.4, 5));
            l->addSpacing(10);
        }
        QList<QWidget *> cards;
        const double w = mallCardWidth(width, columns);
        for (const auto &g : goods)
            cards << goodsCard(g.photo, text(g.name), g.defPrice, w, columns, 5);
        if (!cards.isEmpty())
            l->addWidget(goodsGrid(cards, columns));
    } else if (style == 1) {
        auto *l = column(this, Insets{10, 0, 10, 0});
        heads(l, 10);
        // Must equal the width left by the side insets of 10 set above.
        const double W = width - 20;
        if (!goods.isEmpty()) {
            auto *row = new QWidget;
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(0);
            if (goods.size() < 2) {
                h->addWidget(picture(text(goods[0].photo), kCrop400, W, W, 5));
            } else {
                // One large square beside two small ones, sized so that 6 px remain in both
                // directions. With W = 355 the large side is about 234.7 and the small one 114.3:
                // together 349 across, and two small ones 228.7 down. The stretches take up the
                // rest.
                const double big = 2 * W / 3 - 2, small = W / 3 - 4;
                h->addWidget(picture(text(goods[0].photo), kCrop400, big, big, 5));
                h->addStretch();
                auto *side = new QWidget;
                side->setFixedHeight(int(big));
                auto *v = column(side);
                v->addWidget(picture(text(goods[1].photo), kCrop200, small, small, 5));
                v->addStretch();
                // The mosaic has room for three pictures; further goods are not drawn.
                if (goods.size() >= 3)
                    v->addWidget(picture(text(goods[2].photo), kCrop200, small, small, 5));
                h->addWidget(side);
            }
            l->addWidget(row);
        }
    } else if (style == 2) {
        auto *l = column(this);
        auto *stack = new QWidget;
        const bool hasImage = !album.image.isEmpty();
        const double imageH = std::max(220.0, (width - 20) * 0.4);
        const int rowH = 220;
        // The goods strip is 220 high but adds only 160, so it overlaps the banner. At width 375
        // with picture and goods the total is 240 + 160 = 400 and the strip starts at 400 - 10 -
        // 220 = 170, which is 60 px above the picture's lower edge at 230.
        const int stackH = int(hasImage ? imageH + 20 : 220) + (goods.isEmpty() ? 0 : rowH - 60);
        stack->setFixedSize(int(width), stackH);
        if (hasImage) {
            auto *img = picture(album.image, kWebp, width - 20, imageH, 5);
            // Children of `stack` are placed by hand, not by a layout. Later siblings lie on top,
            // so the picture has to be added before the name, the caption and the strip.
            img->setParent(stack);
            img->move(10, 10);
            auto *name = label(album.name, TextStyle{.fontSize = 24, .fontWeight = 700, .color = Qt::white}, 1);
            name->setParent(stack);
            name->setFixedWidth(int(width - 40));
            name->move(20, 20);
            auto *cap = label(text(album.caption), TextStyle{.fontSize = 15, .color = Qt::white}, 1);
            cap->setParent(stack);
            cap->setFixedWidth(int(width - 40));
            cap->move(20, 70);
        }
        if (!goods.isEmpty()) {
            auto *strip = new QScrollArea(stack);
            strip->setFrameShape(QFrame::NoFrame);
            strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            strip->viewport()->setAutoFillBackground(false);
            auto *inner = new QWidget;
            inner->setAutoFillBackground(false);
            auto *h = new QHBoxLayout(inner);
            // With a picture the first card starts at 20, in line with the name above it.
            const int inset = hasImage ? 20 : 5;
            h->setContentsMargins(inset, 0, inset, 0);
            h->setSpacing(10);
            for (const auto &g : goods)
                h->addWidget(goodsCard(g.photo, text(g.name), g.defPrice, 120, 3, 5), 0, Qt::AlignBottom);
            // Called after the cards are in the layout, because the scroll area takes the
            // content's size hint at this moment and does not resize it afterwards.
            strip->setWidget(inner);
            strip->setGeometry(0, stackH - 10 - rowH, int(width), rowH);
        }
        l->addWidget(stack);
    }
}

// ---- category bar

MallCategoryWidget::MallCategoryWidget(const MallCategoryEntity &category, int columns, double width, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("mallCategory"));
    auto *l = column(this);
    if (!category.id) {
        // Replaces the zero margins from column(), making room for the picture that is 20 px
        // narrower than the block.
        l->setContentsMargins(10, 10, 10, 10);
        l->addWidget(new LoadImage({.path = QStringLiteral("mall/empty_album"), .source = ImgSource::asset,
                                    .width = width - 20, .height = (width - 20) * 0.48, .radius = 9}));
        return;
    }
    if (!text(category.name).isEmpty()) {
        auto *head = new QHBoxLayout;
        head->setContentsMargins(0, 5, 0, 5);
        // The stretch of 1 gives the name all spare width and pushes the link text and its arrow
        // to the right edge.
        head->addWidget(label(text(category.name), TST::bigPrimaryBold().merged({.color = ThemeColor::text()}), 1), 1);
        head->addWidget(label(QStringLiteral("更多"), TextStyle{.fontSize = 12, .color = ThemeColor::hint()}));
        head->addWidget(new ExIcon(kForwardIcon, {.color = ThemeColor::hint(), .size = 14}));
        l->addLayout(head);
    }
    QList<QWidget *> cards;
    const double w = mallCardWidth(width, columns);
    for (const auto &g : category.goodsList.value_or(QList<Opt<MallCategoryGoodsList>>()))
        if (g)
            cards << goodsCard(g->photo, text(g->name), g->defPrice, w, columns, 5);
    if (!cards.isEmpty())
        l->addWidget(goodsGrid(cards, columns));
}

// ---- promotion

QString MallPromoteWidget::stateOf(const MallPromoteArgs &args, const QDateTime &now, QDateTime *target) {
    // Reads a full date and time first, then falls back to the first ten characters as a date at
    // midnight, so "2024-05-01 08:30" without seconds becomes 00:00 of that day. Blank text means
    // midnight of today; other unreadable text gives an invalid value that the checks below pass
    // over.
    const auto read = [&now](const QString &t) {
        if (t.trimmed().isEmpty())
            return QDateTime(now.date(), QTime(0, 0));
        QDateTime d = QDateTime::fromString(t.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!d.isValid())
            d = QDateTime(QDate::fromString(t.trimmed().left(10), Qt::ISODate), QTime(0, 0));
        return d;
    };
    // A disabled promotion wins over its dates. `target` is left untouched, which tells the
    // constructor to show plain text instead of a count-down.
    if (args.status == 0)
        return QStringLiteral("已停用");
    const QDateTime begin = read(args.beginDate), end = read(args.endDate);
    // secsTo() counts whole seconds, so a start less than a second away already counts as reached
    // and the end date is checked next. Testing the start first matters: before it, the end
    // usually lies ahead as well.
    if (begin.isValid() && now.secsTo(begin) >= 1) {
        if (target)
            *target = begin;
        return QStringLiteral("距开始");
    }
    if (end.isValid() && now.secsTo(end) >= 0) {
        if (target)
            *target = end;
        return QStringLiteral("距结束");
    }
    return QStringLiteral("已结束");
}

MallPromoteWidget::MallPromoteWidget(MallPromoteArgs args, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mallPromote"));
    const double width = args.width.value_or(375);
    if (args.width)
        setFixedWidth(int(width));
    QDateTime target;
    // One instant serves both the state and the remaining time, so the two cannot disagree when a
    // limit passes in between.
    const QDateTime now = Clock::now();
    state_ = stateOf(args, now, &target);
    auto *l = column(this);
    auto *headRow = new QWidget;
    headRow->setAutoFillBackground(true);
    QPalette pal = headRow->palette();
    pal.setColor(QPalette::Window, ThemeColor::card());
    headRow->setPalette(pal);
    headRow->setFixedHeight(48);
    auto *h = new QHBoxLayout(headRow);
    h->setContentsMargins(10, 0, 10, 0);
    h->addWidget(label(args.name, TST::bigPrimaryBold().merged({.color = ThemeColor::text()}), 1), 1);
    // Valid just for the two states that count towards a date; the others get a plain label.
    if (target.isValid()) {
        const TextStyle marked{.fontSize = 13, .fontWeight = 700, .color = pinkRed()};
        // The builder below runs again as the time changes, so it captures its own copies of the
        // text and style rather than references to locals.
        const QString state = state_;
        auto *cd = new CountdownFormatted(
            std::chrono::milliseconds(now.msecsTo(target) / 1000 * 1000),
            [state, marked](const QString &hh, const QString &mm, const QString &ss) -> QWidget * {
                // The ┋ marks enclose the numbers, which take the bold style; the words between
                // them keep the plain one.
                auto *t = new SuperRichText({{QStringLiteral("┋"), marked}},
                                            state + QStringLiteral(" ┋") + hh + QStringLiteral("┋ 时 ┋") + mm
                                                + QStringLiteral("┋ 分 ┋") + ss + QStringLiteral("┋ 秒"),
                                            {.style = TextStyle{.fontSize = 13, .color = pinkRed()}});
                t->setObjectName(QStringLiteral("countdownText"));
                return t;
            });
        countdown_ = cd;
        h->addWidget(cd);
    } else {
        auto *t = label(state_, TextStyle{.fontSize = 13, .color = ThemeColor::hint()});
        t->setObjectName(QStringLiteral("stateText"));
        h->addWidget(t);
    }
    l->addWidget(headRow);
    l->addSpacing(10);
    QList<QWidget *> cards;
    const double w = mallCardWidth(width, args.columns);
    if (args.placeholders) {
        // Fills the whole grid, with at least one row and one column: three columns and two rows
        // give six cards.
        for (int i = 0; i < std::max(1, args.columns) * std::max(1, args.rows); ++i)
            cards << new EmptyColumnGoodsWidget(w, width);
    } else {
        for (const auto &g : args.goods) {
            if (!g.is_object())
                continue;
            // Checks key and type before reading, since get() throws on a mismatched type. A
            // missing or non-string value becomes empty text, and a price that is not a number
            // stays unset.
            const auto str = [&g](const char *k) {
                return g.contains(k) && g[k].is_string() ? QString::fromStdString(g[k].get<std::string>()) : QString();
            };
            std::optional<double> price;
            if (g.contains("def_price") && g["def_price"].is_number())
                price = g["def_price"].get<double>();
            cards << goodsCard(str("photo"), str("name"), price, w, args.columns, 6);
        }
    }
    if (!cards.isEmpty())
        l->addWidget(goodsGrid(cards, args.columns));
}

// ---- coupons

CouponSmallWidget::CouponSmallWidget(const MallCouponData &coupon, int colorStyle, QWidget *parent) : QWidget(parent) {
    setFixedSize(113, 58);
    const int stock = coupon.stock.value_or(0);
    // Stock is tested before the colour, so a coupon without stock turns grey whatever the block's
    // style; a missing stock counts as 0. Unknown colour styles end in the same grey look.
    if (stock < 1) {
        picture_ = QStringLiteral("mall/coupon_grey_small");
        color_ = Qt::white;
    } else if (colorStyle == 1) {
        picture_ = QStringLiteral("mall/coupon_red_small");
        color_ = Qt::white;
    } else if (colorStyle == 2) {
        picture_ = QStringLiteral("mall/coupon_green_small");
        color_ = MallColor::couponGreen();
    } else if (colorStyle == 3) {
        picture_ = QStringLiteral("mall/coupon_golden_small");
        color_ = MallColor::couponGolden();
    } else {
        picture_ = QStringLiteral("mall/coupon_grey_small");
        color_ = Qt::white;
    }
    side_ = stock != 0 ? QStringLiteral("剩\n%1\n张").arg(coupon.tpLimit.value_or(0)) : QStringLiteral("已\n领\n完");
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 2, 2);
    row->setSpacing(0);
    auto *left = new QWidget;
    auto *lv = column(left);
    lv->addStretch();
    // The amount stands between the ┋ marks and takes the large bold style, while the currency
    // sign keeps the base size of 8.
    auto *amount = new SuperRichText({{QStringLiteral("┋"), TextStyle{.fontSize = 20, .fontWeight = 900, .color = color_}}},
                                     QStringLiteral("￥┋") + roundToTotal(coupon.reduce) + QStringLiteral("┋"),
                                     {.style = TextStyle{.fontSize = 8, .color = color_}, .textAlign = Qt::AlignCenter});
    amount->setObjectName(QStringLiteral("couponAmount"));
    lv->addWidget(amount);
    auto *reach = label(QStringLiteral("满") + roundToTotal(coupon.reach) + QStringLiteral("可用"),
                        TextStyle{.fontSize = 9, .color = color_});
    reach->setObjectName(QStringLiteral("couponReach"));
    lv->addWidget(reach, 0, Qt::AlignHCenter);
    lv->addStretch();
    // Stretch 3 to 1 splits the ticket between amount and side text. Of the 107 px inside the
    // margins, about 80 go to the left part.
    row->addWidget(left, 3);
    auto *side = new SuperRichText({}, side_, {.style = TextStyle{.fontSize = 9, .color = color_}, .textAlign = Qt::AlignCenter});
    side->setObjectName(QStringLiteral("couponSide"));
    row->addWidget(side, 1, Qt::AlignVCenter);
}

void CouponSmallWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A parent paints before its children, so the ticket picture lies behind the labels. `contain`
    // keeps the whole picture visible.
    paintPicture(p, QRectF(rect()), LoadImage::assetImage(picture_), BoxFit::contain, std::nullopt);
}

CouponListWidget::CouponListWidget(const MallCouponEntity &coupons, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("couponList"));
    QList<MallCouponData> list;
    for (const auto &c : coupons.data.value_or(QList<Opt<MallCouponData>>()))
        if (c)
            list.append(*c);
    auto *l = column(this);
    if (list.isEmpty()) {
        // A fixed height of 0 keeps an empty list from leaving a blank strip in the page.
        setFixedHeight(0);
        return;
    }
    auto *strip = new QScrollArea;
    strip->setFrameShape(QFrame::NoFrame);
    // Ticket height 58 plus the upper and lower margins of 10 set on the inner layout.
    strip->setFixedHeight(78);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *h = new QHBoxLayout(inner);
    h->setContentsMargins(5, 10, 5, 10);
    h->setSpacing(10);
    for (const auto &c : list)
        h->addWidget(new CouponSmallWidget(c, coupons.colorStyle.value_or(1)));
    h->addStretch();
    strip->setWidget(inner);
    l->addWidget(strip);
}

// ---- goods placeholder

EmptyColumnGoodsWidget::EmptyColumnGoodsWidget(double width, double available, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emptyGoods"));
    setFixedWidth(int(width));
    auto *l = column(this);
    l->addWidget(new LoadImage({.path = QStringLiteral("mall/empty_goods"), .source = ImgSource::asset,
                                .width = width, .height = width}));
    auto *foot = new QHBoxLayout;
    foot->setContentsMargins(5, 10, 5, 10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    texts->addWidget(label(QStringLiteral("货品名称"), TextStyle{.fontSize = 11, .color = ThemeColor::text()}));
    texts->addWidget(label(QStringLiteral("售价"), TextStyle{.fontSize = 11, .color = ThemeColor::hint()}));
    foot->addLayout(texts, 1);
    // The gaps between cards decide this: at 375 px the limit is 125, so a card of two columns
    // (182.5) has the icon and one of three (about 118.3) does not.
    if (width >= available / 3)
        foot->addWidget(new ExIcon(kCartIcon, {.color = ThemeColor::hint(), .size = 26}));
    l->addLayout(foot);
    // The card colour set in the palette is painted only with this switched on.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ThemeColor::card());
    setPalette(pal);
}

// ---- shop

MallShopWidget::MallShopWidget(const MallShopData &shop, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mallShop"));
    // Collects the rows that have content, in display order. The loop below then adds the same 10
    // px after each row, so absent fields leave no holes.
    QList<QWidget *> parts;
    auto *top = new QWidget;
    auto *h = new QHBoxLayout(top);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    if (!text(shop.logo).isEmpty()) {
        h->addWidget(picture(text(shop.logo), kCrop200, 40, 40, 5));
        h->addSpacing(10);
    }
    // The stretch lets the name take the free width, which keeps the phone number at the right
    // edge; a long name is cut to one line.
    h->addWidget(label(text(shop.name), TST::bigPrimaryBold().merged({.color = ThemeColor::text()}), 1), 1);
    if (!text(shop.tel).isEmpty()) {
        h->addWidget(label(text(shop.tel), TST::body()));
        h->addWidget(new ExIcon(kPhoneIcon, {.color = ThemeColor::text(), .size = 20}));
    }
    parts << top;
    if (!text(shop.profile).isEmpty())
        parts << label(text(shop.profile), TextStyle{.fontSize = 12, .color = ThemeColor::hint()});
    if (!text(shop.shopImage).isEmpty())
        parts << picture(text(shop.shopImage), kWebp, 335, 160, 0);
    if (!text(shop.address).isEmpty())
        parts << label(text(shop.address), TST::body());
    auto *inner = new QWidget;
    auto *v = column(inner);
    for (QWidget *w : parts) {
        v->addWidget(w);
        v->addSpacing(10);
    }
    auto *card = new DecoratedBox(inner, {.decoration = {.color = ThemeColor::card(), .radius = Radii::all(9)},
                                          .padding = Insets::all(10),
                                          .takesPresses = false});
    column(this)->addWidget(card);
}
