/*
 * Builds four blocks of the home page: the start steps, the feature video, the help videos and the
 * advertisements. The start steps load nothing and rebuild themselves when toggled or when the
 * theme changes. The other three return their widgets from buildBody and call rebuild() after
 * their data or state has changed. Help and advertisement data runs from a coroutine into list_,
 * and from there into rows whose tap handlers open a page or the browser. Those coroutines watch
 * their block through a QPointer, so a reply that comes after the block is gone is dropped.
 */
#include "forms/home/block/block_guide.h"

#include "model/common_model.h"
#include "pages/config/help_center_page.h"
#include "pages/config/help_video_page.h"
#include "util/device_utils.h"
#include "util/env.h"
#include "util/home_theme.h"
#include "util/image_utils.h"
#include "util/state_notify.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/layout/flex_list.h"
#include "widgets/media/load_image.h"
#include "widgets/media/media_player.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/vanto/module_icon.h"

#include "widgets/shell/theme_provider.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace block_guide {

constexpr int kPlayIcon = 59201;

QWidget *blockTitle(const QString &text) {
    auto *t = textView(text, TST::contentBold());
    t->setObjectName(QStringLiteral("blockTitle"));
    return t;
}

// `w` must not have a layout yet: Qt keeps the first one a widget gets and refuses a second. The
// layout belongs to `w` and goes with it.
QVBoxLayout *columnOf(QWidget *w, int spacing = 6) {
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

// A card in the theme's card colour whose lines take its whole width.
QWidget *guideCard(const QList<QWidget *> &lines) {
    // The lines get `inner` as their parent when the layout takes them, so deleting the card's
    // content deletes them too.
    auto *inner = new QWidget;
    auto *l = columnOf(inner, 4);
    for (QWidget *w : lines)
        l->addWidget(w);
    BoxDecoration d;
    d.color = ThemeColor::card();
    d.radius = Radii::all(9);
    d.shadows = {BoxShadow{.blurRadius = 5}};
    auto *card = new DecoratedBox(inner, {.decoration = d, .padding = Insets::all(10), .margin = Insets::all(2)});
    card->setObjectName(QStringLiteral("guideCard"));
    return card;
}

// A picture as wide as its place, its height following the picture.
class WideImage : public QWidget {
public:
    // The arguments are kept because a resize hands the whole set to the picture again with a new
    // width. Until the first resize the height follows the width given here.
    explicit WideImage(LoadImageArgs args) : args_(std::move(args)) {
        image_ = new LoadImage(args_, this);
        setFixedHeight(image_->height());
    }
    LoadImage *image() const { return image_; }

protected:
    void resizeEvent(QResizeEvent *e) override {
        // setFixedHeight below can cause another resize of the same width; returning here ends
        // that loop and spares setting the picture again for a mere change of height.
        if (e->size().width() == int(args_.width.value_or(-1)))
            return;
        args_.width = e->size().width();
        image_->setArgs(args_);
        setFixedHeight(image_->height());
    }

private:
    LoadImageArgs args_;
    LoadImage *image_;
};

// The feature cover: W × W·1080/1920 with its play badge near the bottom right.
class FeatureCover : public QWidget {
public:
    FeatureCover() {
        // The fixed vertical policy with height-for-width makes a layout ask heightForWidth for
        // the height, so the cover keeps its shape at any width instead of being stretched.
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Fixed);
        p.setHeightForWidth(true);
        setSizePolicy(p);
        setCursor(Qt::PointingHandCursor);
    }
    bool hasHeightForWidth() const override { return true; }
    // Multiplied before dividing, as 1080 / 1920 alone would be 0 in whole numbers. A width of 280
    // gives 302400 / 1920 = 157.
    int heightForWidth(int w) const override { return w * 1080 / 1920; }
    QSize sizeHint() const override { return {280, heightForWidth(280)}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 9, 9);
        p.setClipPath(clip);
        // Scaled once per size and look, not at every paint.
        if (scaled_.size() != size() || scaledDark_ != ENV::isDark) {
            const QImage cover = LoadImage::assetImage(ENV::isDark ? QStringLiteral("feature_intro_dark")
                                                                   : QStringLiteral("feature_intro"),
                                                       QStringLiteral("jpg"));
            // IgnoreAspectRatio makes the pixmap exactly as large as the widget, which the size
            // check above relies on. A kept ratio could leave it smaller, and then the picture
            // would be loaded and scaled at each paint.
            scaled_ = QPixmap::fromImage(cover.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            scaledDark_ = ENV::isDark;
        }
        p.drawPixmap(0, 0, scaled_);
        // A circle 36 across, 12 from the right edge and 15 from the bottom. On a cover of 280 ×
        // 157 its top left corner is at 232, 106.
        const QRectF badge(width() - 12 - 36, height() - 15 - 36, 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(HomeColor::coverBadge());
        p.drawEllipse(badge);
        p.setBrush(QColor(Qt::white));
        QPainterPath tri;
        const QPointF c = badge.center();
        // The triangle reaches 5 to the left of the centre and 9 to the right. That puts its
        // centre of mass, (-5 - 5 + 9) / 3, almost on the centre of the badge, so it looks
        // centred.
        tri.moveTo(c + QPointF(-5, -8));
        tri.lineTo(c + QPointF(-5, 8));
        tri.lineTo(c + QPointF(9, 0));
        tri.closeSubpath();
        p.drawPath(tri);
    }
    void mouseReleaseEvent(QMouseEvent *) override {
        if (onTap)
            onTap();
    }

public:
    std::function<void()> onTap;

private:
    QPixmap scaled_;
    bool scaledDark_ = false;
};

// The start steps' card: collapsed it shows what fits in 170 and cuts the
// rest, between two lines of a text, never through one.
class StartCard : public QWidget {
public:
    // The content becomes a child of clip_, not of the card itself, so whatever reaches below
    // clip_ is not drawn. The content must already have its rows, because the constructor measures
    // them.
    StartCard(QWidget *content, bool collapsed) : clip_(new QWidget(this)), content_(content), collapsed_(collapsed) {
        clip_->setObjectName(QStringLiteral("startClip"));
        content_->setParent(clip_);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A provisional width, so that the card has a sensible height before its first resize
        // brings the real one.
        fit(300);
    }

protected:
    void resizeEvent(QResizeEvent *e) override { fit(e->size().width()); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BoxDecoration d;
        d.color = ThemeColor::card();
        d.radius = Radii::all(10);
        d.shadows = {BoxShadow{.blurRadius = 5}};
        d.paint(p, QRectF(rect()).adjusted(2, 2, -2, -2));
    }

private:
    // Lays the content out for a card of width `w`, then sizes the clip and the card. The content
    // keeps its full height even when collapsed; the clip alone is shortened.
    void fit(int w) {
        // 10 of padding on either side. The lower bound keeps the width from going negative while
        // the card is narrower than 20.
        const int inner = std::max(0, w - 20);
        QLayout *l = content_->layout();
        // The texts wrap, so the height depends on the width; the plain size hint serves just for
        // a content whose layout has no such dependence.
        const int full = l && l->hasHeightForWidth() ? l->totalHeightForWidth(inner) : content_->sizeHint().height();
        content_->setGeometry(0, 0, inner, full);
        if (l)
            l->setGeometry(QRect(0, 0, inner, full)); // the rows placed now, to find where to cut
        const int h = collapsed_ ? kStartCollapsed : full + 20;
        // Collapsed, the card stays 170 high and the clip gets at most 170 - 20 = 150 of it. cutAt
        // may return less, which leaves blank card below the last whole line.
        clip_->setGeometry(10, 10, inner, collapsed_ ? cutAt(h - 20) : full);
        // Called from resizeEvent, so the height is set just when it differs; otherwise the card
        // would keep asking for new layouts.
        if (height() != h)
            setFixedHeight(h);
    }
    // The lowest line end at or above `limit`: a text that crosses it keeps
    // its whole lines, any other row that crosses it goes.
    int cutAt(int limit) const {
        QLayout *l = content_->layout();
        if (!l)
            return limit;
        int cut = 0;
        for (int i = 0; i < l->count(); ++i) {
            const QRect g = l->itemAt(i)->geometry();
            // QRect::bottom() is top + height - 1, so this test means that the row ends at or
            // above the limit, and the + 1 below gives its true end.
            if (g.bottom() < limit) {
                cut = g.bottom() + 1;
                continue;
            }
            auto *text = qobject_cast<SuperRichText *>(l->itemAt(i)->widget());
            if (text && text->lineCount() > 0 && g.top() < limit) {
                // The lines are taken as equally high. With limit 150, a text at 120 that is 64
                // high with 4 lines has 16 per line; 30 / 16 leaves one whole line, so the cut is
                // at 136.
                const double line = double(g.height()) / text->lineCount();
                cut = g.top() + int(std::floor((limit - g.top()) / line) * line);
            }
            // The rows run from top to bottom, so nothing after the first row that crosses the
            // limit can fit.
            break;
        }
        return cut;
    }
    QWidget *clip_;
    static constexpr int kStartCollapsed = BlockStart::kCollapsedHeight;
    QWidget *content_;
    bool collapsed_;
};

// One paragraph of the guide with the ids of the modules shown as icons below it. Both pointers
// refer to string literals and are never null, so testing the first character of the title is
// enough to find a continuation.
struct StartStep {
    const char *title; // empty: a continuation of the step before
    const char *text;
    QList<int> modules;
};

const QList<StartStep> &startSteps() {
    // Made at the first call and shared from then on, so the returned reference stays valid while
    // the program runs.
    static const QList<StartStep> steps{
        {"    第1步：建立货品资料",
         "    开始使用本软件前，一般建议应该将你需要管理的商品资料提前录入系统。方便后面快速开展日常进销存业务。考虑到货品资料等可能很多，软件也支持边做业务边完善基础资料。录入货品资料可以点击下部图标进行。",
         {101}},
        {"    第2步：盘点期初库存",
         "    录入完毕后。此时货品在软件中是没有库存数量的。我们推荐对你此时应该对库存做一次盘点，将盘点数据录入盘点单。下单后，软件里面的库存就和实际库存一致了。也可以跳过这一步，后面再盘点。",
         {406}},
        {"    第3步：建立往来单位", "    系统默认给你创建了一个供应商，你可以修改，或者新增更多。供应商主要用于进货业务。", {201}},
        {"", "    系统默认创建了一个【零客】和【批发客户】。如果你有更多的批发客户，可以在里面修改录入。客户资料主要用于销售业务。", {301}},
        {"    第4步：开展日常业务",
         "    日常业务就主要是进货、销售等。每天我们应该及时将各类业务等及时录入到对应单据，并下单。更新货品库存和客户的欠款等。",
         {303}},
        {"", "    常业务中如果还有一些杂费的收支。我们可以补录到费用单或收入单中去。以记录账户的收支余额及核算经营利润。", {505}},
        {"    第5步：查询统计",
         "    软件的业务都是通过单据进行驱动的。每笔进销存单据下单后，都会改变库存、客户欠款及经营数据。我们可以随时随地打开软件中的查询、报表等了解业务状况。",
         {402, 306}},
    };
    return steps;
}

QWidget *moreButton(bool expanded, std::function<void()> press) {
    auto *b = new ExIconButton({.icon = expanded ? 59265 : 59266,
                                .text = textView(QStringLiteral("更多"), TST::caption()),
                                .onPressed = std::move(press),
                                .infoStyle = ButtonInfoStyle::RTI,
                                .iconSize = 14,
                                .color = KitColor::secondaryText()});
    b->setObjectName(QStringLiteral("startMore"));
    return b;
}

} // namespace block_guide

// ---- BlockStart ----

BlockStart::BlockStart(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BlockStart"));
    // Must come before rebuild(), which puts the new body into this layout through layout().
    block_guide::columnOf(this, 0);
    rebuild();
    // its texts hold the look's colours they were made in, and no reload makes them anew
    connect(&ThemeProvider::inst(), &ThemeProvider::changed, this, [this] { rebuild(); });
}

void BlockStart::toggle() {
    expanded_ = !expanded_;
    rebuild();
}

void BlockStart::rebuild() {
    using namespace block_guide;
    // Deleting the old body also takes it out of the layout and removes its buttons and texts. At
    // the first call body_ is null, and deleting null does nothing.
    delete body_;
    body_ = new QWidget;
    auto *l = columnOf(body_, 6);
    auto *header = new QWidget;
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(blockTitle(QStringLiteral("软件使用步骤")), 1);
    hl->addWidget(moreButton(expanded_, [this] { toggle(); }));
    l->addWidget(header);

    auto *content = new QWidget;
    auto *cl = columnOf(content, 4);
    const TextStyle stepTitle{.fontSize = 13, .fontWeight = 700, .color = ThemeColor::text()};
    const TextStyle stepText{.fontSize = 11, .color = ThemeColor::text()};
    for (const StartStep &s : startSteps()) {
        if (*s.title)
            cl->addWidget(textView(QString::fromUtf8(s.title), stepTitle));
        cl->addWidget(textView(QString::fromUtf8(s.text), stepText));
        // The icons get a row of their own under the step's text. To cutAt this row is not a text,
        // so it is shown whole or not at all.
        auto *icons = new QWidget;
        auto *il = new QHBoxLayout(icons);
        il->setContentsMargins(0, 0, 0, 0);
        il->setSpacing(10);
        for (int id : s.modules) {
            // Collapsed, a second "更多" stands where the first module would be.
            if (id == 101 && !expanded_) {
                il->addWidget(moreButton(false, [this] { toggle(); }));
                continue;
            }
            auto *icon = new ModuleIcon({.id = id});
            icon->setFixedWidth(80);
            il->addWidget(icon);
        }
        il->addStretch(1);
        cl->addWidget(icons);
    }
    // Made after the loop because the card measures the finished rows in its constructor. It also
    // becomes the parent of `content`, which had none until now.
    auto *card = new StartCard(content, !expanded_);
    card->setObjectName(QStringLiteral("startCard"));
    l->addWidget(card);
    layout()->addWidget(body_);
}

// ---- BlockFeature ----

BlockFeature::BlockFeature(QWidget *parent) : HomeBlockState(parent) { setObjectName(QStringLiteral("BlockFeature")); }

BlockFeature::~BlockFeature() {
    // The listener captures a bare `this`, so it has to be cancelled before the block is gone.
    if (listening_)
        StateNotify::inst().cancel(QStringLiteral("refreshHomePage"), this);
}

QCoro::Task<> BlockFeature::loadData() {
    countLoad();
    // Nothing to fetch: the cover follows the look.
    if (!listening_) {
        // loadData can run again on a reload; the flag keeps it to one registration, matching the
        // single cancel in the destructor.
        listening_ = true;
        StateNotify::inst().listen(QStringLiteral("refreshHomePage"), this, [this](const QVariant &) { rebuild(); });
    }
    co_return;
}

void BlockFeature::tapCover() {
    if (DeviceUtils::isDesktop()) {
        ImageUtils::openHttpUrl(QString::fromUtf8(kVideo));
        return;
    }
    if (!player_) { // made once; later taps keep it
        QString missing;
        player_ = MediaPlayer::make({.audio = true}, this, &missing);
        if (!player_) {
            // player_ is still null and playing_ still false here, so the cover stays and the next
            // tap tries again.
            Toast::show(missing);
            return;
        }
        player_->setSource(QUrl(ImageUtils::imageUrl(QString::fromUtf8(kVideo))));
    }
    // Set after the player exists, as buildBody needs both to show the video. No method sets it
    // back, so a later rebuild shows the video again and not the cover.
    playing_ = true;
    rebuild();
}

QWidget *BlockFeature::buildBody() {
    using namespace block_guide;
    auto *body = new QWidget;
    auto *l = columnOf(body);
    l->addWidget(blockTitle(QStringLiteral("软件特色")));
    QWidget *area;
    if (playing_ && player_) {
        auto *view = MediaPlayer::newView(Qt::KeepAspectRatioByExpanding);
        view->setMinimumHeight(150);
        // A rebuild makes a new view while the player is kept, so the player has to be pointed at
        // the new view before it plays.
        player_->setView(view);
        player_->play();
        area = view;
    } else {
        auto *cover = new FeatureCover;
        cover->onTap = [this] { tapCover(); };
        area = cover;
    }
    area->setObjectName(QStringLiteral("featureArea"));
    auto *box = new QWidget;
    auto *bl = new QHBoxLayout(box);
    bl->setContentsMargins(10, 0, 10, 0); // W: the width less 20
    bl->addWidget(area);
    l->addWidget(box);
    return body;
}

// ---- BlockHelp ----

QCoro::Task<> BlockHelp::loadData() {
    countLoad();
    // Started but not awaited: loadData ends without waiting for the reply, and the block rebuilds
    // itself when the list arrives.
    auto loading = loadHelpList();
    Q_UNUSED(loading);
    co_return;
}

QCoro::Task<> BlockHelp::loadHelpList() {
    QPointer<BlockHelp> self(this);
    auto loading = CommonModel::getHelpList();
    const QList<HelpData> groups = co_await loading;
    if (!self || groups.isEmpty())
        co_return; // an empty reply changes nothing
    // Takes the first group alone and at most three of its videos; mid() copes with fewer. With
    // the closing entry, a group of 8 gives 4 lines and a group of 2 gives 3.
    QList<HelpDataItems> list = groups.first().items.get().mid(0, 3);
    HelpDataItems more;
    more.title = QString(); // the "more" entry
    more.content = QString();
    more.url = QString();
    more.video = QString();
    more.videoThumbnail = QString();
    list.append(more);
    self->list_ = std::move(list);
    self->rebuild();
}

QWidget *BlockHelp::buildBody() {
    using namespace block_guide;
    auto *body = new QWidget;
    auto *l = columnOf(body);
    l->addWidget(blockTitle(QStringLiteral("学习视频")));
    QList<QWidget *> lines;
    for (const HelpDataItems &item : std::as_const(list_)) {
        // The empty title is the mark of the closing entry that loadHelpList appends; it becomes a
        // button to the help centre instead of a video line.
        if (item.title.get().isEmpty()) {
            auto *more = new ExIconButton({.text = textView(QStringLiteral("更多"), TST::note()), .onPressed = [] {
                auto opening = Routes::inst().toNamed(QStringLiteral("HelpCenterPage"));
                Q_UNUSED(opening);
            }});
            more->setObjectName(QStringLiteral("helpMore"));
            lines.append(more);
            continue;
        }
        // Copied out for the handler below, since list_ may have been replaced by the time the
        // line is tapped.
        const QString video = item.video.get(), title = item.title.get();
        lines.append(helpItemLine(item, {.thumbnail = 70, .thumbnailOpacity = 1, .playColor = ThemeColor::highlight()},
                                  [video, title] {
                                      auto opening = Routes::inst().to(new HelpVideoPage(video, title));
                                      Q_UNUSED(opening);
                                  }));
    }
    l->addWidget(guideCard(lines));
    return body;
}

// ---- BlockAd ----

QCoro::Task<> BlockAd::loadData() {
    countLoad();
    QPointer<BlockAd> self(this);
    auto loading = CommonModel::loadAdList();
    QList<SysAdData> ads = co_await loading;
    // The block may have been destroyed during the wait, so no member is touched before this
    // check.
    if (!self)
        co_return;
    self->list_ = std::move(ads);
    self->rebuild();
}

void BlockAd::openAd(const SysAdData &ad) {
    const QString target = ad.openUrl.value_or(QString());
    if (target.isEmpty())
        return;
    // The field holds host and path; only an address on the web is opened.
    const QUrl url(QStringLiteral("https://") + target, QUrl::StrictMode);
    // The checks run from left to right, so the browser is asked just for a valid address with a
    // host. A failure at any of the three ends in the same message.
    if (!url.isValid() || url.host().isEmpty() || !ImageUtils::launchUrl(url))
        Toast::show(QStringLiteral("不能用外部浏览器打开") + target);
}

QWidget *BlockAd::buildBody() {
    using namespace block_guide;
    auto *body = new QWidget;
    auto *l = columnOf(body, 8);
    for (const SysAdData &ad : std::as_const(list_)) {
        auto *entry = new QWidget;
        auto *el = columnOf(entry);
        // A missing value and an empty one are treated alike. A text that is not empty proves that
        // the value is there, so reading it with * is sound; the content and the picture below
        // follow the same rule.
        if (!ad.title.value_or(QString()).isEmpty())
            el->addWidget(blockTitle(*ad.title));
        QList<QWidget *> parts;
        if (!ad.content.value_or(QString()).isEmpty())
            parts.append(textView(*ad.content, TST::note()));
        if (!ad.imgUrl.value_or(QString()).isEmpty())
            parts.append(new WideImage({.path = *ad.imgUrl, .width = 260, .fit = BoxFit::fitWidth,
                                        .style = QStringLiteral("?imageMogr2/crop/1000x1000/gravity/center/format/webp"),
                                        .holderName = QStringLiteral("none")}));
        auto *card = guideCard(parts);
        // Keeps a visible card to tap for an advertisement with neither text nor picture.
        card->setMinimumHeight(24);
        el->addWidget(card);
        // The handler holds its own copy of the advertisement, because a reload replaces list_.
        // openAd is static, so the block itself is not needed.
        auto *press = new ExIconButton({.text = entry, .onPressed = [ad] { openAd(ad); }, .padding = Insets{},
                                        .fillContent = true});
        press->setObjectName(QStringLiteral("adEntry"));
        l->addWidget(press);
    }
    return body;
}
