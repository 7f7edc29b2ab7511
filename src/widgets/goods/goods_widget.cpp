/*
 * Turns plain argument structs and goods records into small views: a tappable photo, a price, a
 * storefront card, a picker caption and a code-and-name block. Apart from the photo, a view is a
 * FlexList whose children must exist before its base constructor runs, so free functions build the
 * child list and the constructor passes it straight on. The children are tied to the accessors
 * only by object name: a builder sets the name and findChild() looks it up, so the two strings
 * must change together. An optional part that was not built comes back as null. The photo keeps
 * its arguments instead and works out its preview address from them on demand.
 */
#include "widgets/goods/goods_widget.h"

#include "entity/base/goods_list_entity.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/media/image_viewer.h"
#include "widgets/media/load_image.h"
#include "widgets/text/super_rich_text.h"

#include <QDateTime>
#include <exception>

namespace {

// The same code point as 0xE641, which the form grid uses for its modify column.
constexpr int kAgeIcon = 58945;

TextStyle grey11() { return {.fontSize = 11, .fontWeight = 400, .color = KitColor::secondaryText()}; }

// The name is what the accessors later search for. Text beyond maxLines ends in an ellipsis,
// unlike a price, which goes through priceLine().
SuperRichText *line(const QString &text, const TextStyle &style, int maxLines, const char *name) {
    auto *t = new SuperRichText({}, text, {.style = style, .maxLines = maxLines, .overflow = TextOverflow::ellipsis});
    t->setObjectName(QString::fromLatin1(name));
    return t;
}

// A price is never cut: drawn smaller where the card is narrow.
SuperRichText *priceLine(const QString &text, const TextStyle &style, const char *name) {
    auto *t = figureView(text, style);
    t->setObjectName(QString::fromLatin1(name));
    return t;
}

// A missing value leaves the prefix and the bare sign, with no number after it.
QString yuan(const QString &prefix, std::optional<double> value) {
    return prefix + QStringLiteral("￥") + (value ? roundToPrice(value) : QString());
}

QList<QWidget *> priceParts(const GoodsPriceWidgetArgs &a) {
    const TextStyle style = a.style.value_or(TST::miniPrimary());
    QList<QWidget *> out;
    // The old price shows when it is not zero, and also whenever there is no current price. With
    // old 12 and price 10 the 12 is grey and struck through before the 10. With old 12 and no
    // price the 12 keeps the main style, unstruck, because nothing replaces it, and "未定价" follows.
    if (a.oldPrice.value_or(0) != 0 || !a.price) {
        const TextStyle oldStyle = a.price ? grey11().merged({.lineThrough = true}) : style;
        auto *old = priceLine(yuan(a.oldPrefix, a.oldPrice), oldStyle, "oldPrice");
        out << new FlexList({old}, {.mainSize = MainAxisSize::min, .padding = Insets{0, 0, 5, 0}});
    }
    out << priceLine(a.price ? yuan(a.prefix, a.price) : QStringLiteral("未定价"), style, "price");
    return out;
}

QList<QWidget *> columnParts(const GoodsColumnWidgetArgs &a) {
    // The name's font size also sets the height of the name box and the size of the price, so one
    // value scales the whole text part of the card.
    const double fontSize = a.nameStyle.fontSize.value_or(11);
    // The card's photo has no preview, so its previewUrl() is empty and it does not take presses.
    // A card up to and including 200 wide uses the thumbnail suffix; from just above 200 it uses
    // the large one.
    auto *photo = new GoodsImageWidget({.url = a.photo,
                                        .size = a.size,
                                        .borderRadius = Radii{a.radius, a.radius, 0, 0},
                                        .noPreview = true,
                                        .suffix = QString::fromLatin1(a.size > 200 ? ImageUtils::kLargeWebp
                                                                                   : ImageUtils::kThumb200)});
    // Must come after construction, because the GoodsImageWidget constructor gives itself another
    // name; photo() searches for this one.
    photo->setObjectName(QStringLiteral("goodsPhoto"));
    auto *name = line(a.name, a.nameStyle, 2, "goodsName");
    // The height depends on the font size alone, 49.5 at size 11, so cards with a one-line and a
    // two-line name in the same grid stay equally tall.
    QList<QWidget *> out{photo, new FlexList({name}, {.axis = FlexAxis::column,
                                                       .crossAlignment = CrossAxisAlignment::start,
                                                       .padding = Insets::all(5),
                                                       .width = a.size,
                                                       .height = 4.5 * fontSize})};
    if (a.price) {
        // Only the current price is passed, and it is known to be set here, so priceParts() adds
        // no old price line.
        auto *price = new GoodsPriceWidget(
            {.price = a.price, .style = TextStyle{.fontSize = fontSize, .color = KitColor::positive()}});
        price->setObjectName(QStringLiteral("goodsPrice"));
        out << new FlexList({price}, {.mainSize = MainAxisSize::min, .padding = Insets{5, 0, 5, 10}});
    }
    return out;
}

// A text that strToTime() rejects with an exception counts as an unknown time, so one bad record
// loses its age line instead of stopping the whole caption from being built.
std::optional<QDateTime> createdAt(const std::optional<QString> &text) {
    try {
        return strToTime(text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QList<QWidget *> captionParts(const GoodsListData &g) {
    QList<QWidget *> out;
    // Code and name are joined without a separator: "A01" and "Tea" read "A01Tea". Either may be
    // missing.
    out << line(g.code.value_or(QString()) + g.name.value_or(QString()), {.fontSize = 13}, 2, "goodsTitle");
    out << sizedBox(0, 2);
    // Without a default price level or warehouse the label is empty, but its colon and figure
    // still show.
    const QString level = Firm::defaultPriceLevel ? Firm::defaultPriceLevel->name.raw().value_or(QString()) : QString();
    const QString whse = Firm::defaultWarehouse ? Firm::defaultWarehouse->name.value_or(QString()) : QString();
    const QString stock = level + QStringLiteral("：") + roundToPrice(g.defPrice) + QStringLiteral("    ") + whse
                        + QStringLiteral("：") + roundToQty(g.stockQty, {.def = QStringLiteral("0")})
                        + g.unitName.value_or(QString());
    QList<QWidget *> details{line(stock, grey11(), 1, "goodsStock")};
    // A goods whose creation time is unknown shows no age.
    if (const auto created = createdAt(g.createTime)) {
        // The age is worked out once, when the caption is built, and does not advance while it
        // stays on screen. The press action is deliberately empty.
        auto *age = new ExIconButton({.icon = kAgeIcon,
                                      .text = textView(TimeUtils::pastFormat(*created) + QStringLiteral("创建"), grey11()),
                                      .onPressed = [] {},
                                      .infoStyle = ButtonInfoStyle::RTI,
                                      .padding = Insets{},
                                      .iconSize = 14,
                                      .color = KitColor::secondaryText(),
                                      .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                      .width = 120});
        age->setObjectName(QStringLiteral("goodsAge"));
        details << age;
    }
    // Only status 1 counts as active; a missing status is read as 0 and so shows the stopped line.
    if (g.status.value_or(0) != 1)
        details << line(QStringLiteral("已停用"), grey11(), 1, "goodsStopped");
    out << new FlexList(details, {.axis = FlexAxis::column,
                                  .mainSize = MainAxisSize::min,
                                  .crossAlignment = CrossAxisAlignment::start});
    return out;
}

QList<QWidget *> codeNameParts(const CodeNameWidgetArgs &a) {
    QList<QWidget *> out{line(a.code + a.name.value_or(QString()), {.fontSize = 13, .fontWeight = 700}, 2, "codeName")};
    // None and "" are treated alike, so the dereference below is reached only when there is a
    // value.
    if (!a.unitName.value_or(QString()).isEmpty())
        out << line(QStringLiteral("单位：") + *a.unitName, grey11(), 1, "unitName");
    return out;
}

} // namespace

// ---- GoodsImageWidget ----

GoodsImageWidget::GoodsImageWidget(GoodsImageWidgetArgs args, QWidget *parent)
    : Pressable(parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("GoodsImageWidget"));
    image_ = new LoadImage({.path = args_.url.value_or(QString()),
                            .width = args_.size,
                            .height = args_.size,
                            .fit = BoxFit::cover,
                            .style = args_.suffix,
                            .corners = args_.borderRadius},
                           this);
    // Lets the mouse events pass to this widget, which handles the press; otherwise the image
    // covering it would receive them.
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Rounds to whole pixels: a size of 99.5 gives a widget of 100.
    setFixedSize(QSizeF(args_.size, args_.size).toSize());
    if (!previewUrl().isEmpty())
        setCursor(Qt::PointingHandCursor);
}

// The empty string is the signal for "no tap": the cursor in the constructor and canPress() both
// test for it, so a new reason not to open belongs here.
QString GoodsImageWidget::previewUrl() const {
    if (args_.noPreview)
        return {};
    return ImageUtils::imageUrl(args_.url, QString::fromLatin1(ImageUtils::kWebp));
}

// Does not test for an empty address itself; canPress() is the place where that is decided.
void GoodsImageWidget::click() { ImageViewer::open(previewUrl()); }

// ---- GoodsPriceWidget ----

GoodsPriceWidget::GoodsPriceWidget(GoodsPriceWidgetArgs args, QWidget *parent)
    : FlexList(priceParts(args), {.mainSize = MainAxisSize::min}, parent) {}

// Null when priceParts() left the old price out. The search has to be recursive, since the text
// sits inside a padding wrapper.
SuperRichText *GoodsPriceWidget::oldPriceText() const { return findChild<SuperRichText *>(QStringLiteral("oldPrice")); }
SuperRichText *GoodsPriceWidget::priceText() const { return findChild<SuperRichText *>(QStringLiteral("price")); }

// ---- GoodsColumnWidget ----

GoodsColumnWidget::GoodsColumnWidget(GoodsColumnWidgetArgs args, QWidget *parent)
    : FlexList(columnParts(args), {.axis = FlexAxis::column,
                                   .mainSize = MainAxisSize::min,
                                   .crossAlignment = CrossAxisAlignment::start,
                                   .margin = args.margin,
                                   .width = args.size,
                                   .color = ThemeColor::card(),
                                   .borderRadius = Radii::all(args.radius)},
               parent) {}

GoodsImageWidget *GoodsColumnWidget::photo() const { return findChild<GoodsImageWidget *>(QStringLiteral("goodsPhoto")); }
SuperRichText *GoodsColumnWidget::nameText() const { return findChild<SuperRichText *>(QStringLiteral("goodsName")); }
// Null when the card was built without a price.
GoodsPriceWidget *GoodsColumnWidget::priceView() const {
    return findChild<GoodsPriceWidget *>(QStringLiteral("goodsPrice"));
}

// ---- GoodsCaptionWidget ----

GoodsCaptionWidget::GoodsCaptionWidget(const GoodsListData &goods, QWidget *parent)
    : FlexList(captionParts(goods), {.axis = FlexAxis::column,
                                     .mainAlignment = MainAxisAlignment::center,
                                     .mainSize = MainAxisSize::min,
                                     .crossAlignment = CrossAxisAlignment::start},
               parent) {
    // The lookups work only because the base constructor has already taken the children in, those
    // of the inner details column included. The age and stopped pointers stay null when
    // captionParts() left those lines out.
    title_ = findChild<SuperRichText *>(QStringLiteral("goodsTitle"));
    stock_ = findChild<SuperRichText *>(QStringLiteral("goodsStock"));
    age_ = findChild<ExIconButton *>(QStringLiteral("goodsAge"));
    stopped_ = findChild<SuperRichText *>(QStringLiteral("goodsStopped"));
}

// ---- CodeNameWidget ----

CodeNameWidget::CodeNameWidget(CodeNameWidgetArgs args, QWidget *parent)
    : FlexList(codeNameParts(args), {.axis = FlexAxis::column,
                                     .mainSize = MainAxisSize::min,
                                     .crossAlignment = CrossAxisAlignment::start},
               parent) {}

SuperRichText *CodeNameWidget::titleText() const { return findChild<SuperRichText *>(QStringLiteral("codeName")); }
// Null when the unit was none or empty.
SuperRichText *CodeNameWidget::unitText() const { return findChild<SuperRichText *>(QStringLiteral("unitName")); }
