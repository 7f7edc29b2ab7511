/*
 * Builds a menu button, a row of text tabs and a tab label that paints itself. The menu button and
 * the tab row keep no live styling: a change of choice throws away the inner button or the whole
 * row and makes it anew from the arguments and the current index. Such a change can start inside
 * the press handler of the very button being replaced, so old widgets are hidden and deleted
 * later. A menu press runs as a coroutine that opens a modal route, waits for an entry's index,
 * reports it and then changes the label.
 */
#include "widgets/tabBar/text_tab_bar.h"

#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QImage>
#include <QPointer>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace {
// The box of one tab: its text with a 2-wide line under it (transparent
// when not shown, so every tab keeps the same height).
class TabLabel : public QWidget {
public:
    TabLabel(QWidget *text, const Insets &margin, bool line) : margin_(margin), line_(line) {
        auto *l = new FlexLayout(FlexAxis::row, this);
        // The bottom gets 2 more than the 5 of padding, which is the room the line is painted in.
        // A tab margin of 10, 0, 10, 0 gives contents margins of 20, 5, 20, 7.
        l->setContentsMargins((margin + Insets{10, 5, 10, 5 + 2}).margins());
        l->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!line_)
            return;
        // Only the outer margin is taken off, so the line runs under the text and its side
        // padding.
        const QRectF box = margin_.shrink(QRectF(rect()));
        QPainter(this).fillRect(QRectF(box.left(), box.bottom() - 2, box.width(), 2), RGB::primary);
    }

private:
    Insets margin_;
    bool line_;
};
} // namespace

// ---- MenuButton ----

MenuButton::MenuButton(MenuButtonArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    // setLabel casts layout() to FlexLayout, so the layout must be in place before the first label
    // is set.
    auto *l = new FlexLayout(FlexAxis::row, this);
    l->setContentsMargins(0, 0, 0, 0);
    // The label is worked out once, here.
    if (!args_.showSelected)
        setLabel(new QWidget, QString());
    else if (args_.texts.isEmpty() && args_.items.isEmpty())
        setLabel(textView(QStringLiteral("请选择"), TST::hint()),
                 QStringLiteral("请选择"));
    else if (args_.selectIndex >= 0 && args_.selectIndex < args_.texts.size())
        setLabel(textView(args_.texts[args_.selectIndex], args_.textStyle), args_.texts[args_.selectIndex]);
    else if (args_.selectIndex >= 0 && args_.selectIndex < args_.items.size())
        setLabel(args_.items[args_.selectIndex](), QString());
    else
        setLabel(nullptr, QString());
}

MenuButton::~MenuButton() = default;

// Makes a new inner button around the label and puts it in the layout. A null label leaves the
// button's text argument unset. A pointer taken from button() earlier is stale after this call.
void MenuButton::setLabel(QWidget *label, const QString &text) {
    labelText_ = text;
    if (button_) {
        // It may be the button whose press is running: let it finish.
        button_->hide();
        button_->deleteLater();
    }
    // The returned task is dropped because nobody waits for it; the coroutine goes on by itself
    // until the menu closes.
    ExIconButtonArgs b{.icon = args_.icon,
                       .onPressed = [this] { (void)openMenu(); },
                       .enabled = true,
                       .infoStyle = args_.infoStyle,
                       .padding = args_.padding.value_or(Insets::all(3)),
                       .iconPadding = args_.iconPadding,
                       .iconSize = args_.iconSize.value_or(20),
                       .iconColor = args_.color,
                       .color = args_.color,
                       .alignment = args_.alignment.value_or(Qt::AlignCenter),
                       .skipTraversal = true};
    if (label)
        b.text = label;
    button_ = new ExIconButton(std::move(b));
    static_cast<FlexLayout *>(layout())->addWidget(button_, 1);
}

// Runs in a fixed order: onTap, menu, wait, onSelected, new label. The button can be destroyed by
// either callback or during the wait, so `self` is checked after each of the three before a member
// is touched.
QCoro::Task<> MenuButton::openMenu() {
    QPointer<MenuButton> self(this);
    if (args_.onTap)
        args_.onTap();
    QWidget *window = DialogHost::window();
    if (!self || !window)
        co_return;
    // The point under the button's lower-left corner in window coordinates. The placement keeps a
    // copy, so it does not need the button later.
    const QPoint corner = window->mapFromGlobal(button_->mapToGlobal(QPoint(0, button_->height())));

    QList<QWidget *> entries;
    // Texts win when both lists are given. The label below makes the same choice, so the index
    // means the same entry in both places.
    const int n = args_.texts.isEmpty() ? int(args_.items.size()) : int(args_.texts.size());
    for (int i = 0; i < n; ++i) {
        QWidget *view = args_.texts.isEmpty() ? args_.items[i]() : textView(args_.texts[i], args_.menuTextStyle);
        auto *entry = new ExIconButton({.text = view, .padding = Insets{16, 0, 16, 0}, .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                        .height = 48, .borderRadius = Radii{}});
        entry->setObjectName(QStringLiteral("menuEntry%1").arg(i));
        // The entry closes its own route with its index, the int that the wait below receives. It
        // captures itself and not the menu button, which may be gone by then.
        entry->setOnPressed([entry, i] { ModalRoute::closeOwn(entry, i); });
        entries.append(entry);
    }
    auto *menu = new DialogCard(entries, args_.menuRadius, Insets{0, 8, 0, 8});
    menu->color = args_.menuColor.value_or(ThemeColor::dialogBackground());
    menu->setMinimumWidth(112);
    menu->setObjectName(QStringLiteral("menu"));
    ModalRouteArgs ra{.barrierColor = QColor(Qt::transparent), .barrierDismissible = true};
    ra.placement = [corner](const QRect &area, QWidget *page) {
        // Bounding the size to the area keeps each clamp's upper limit from falling below its
        // lower one. QRect::right() is one less than left plus width, hence the + 1: in an area
        // 800 wide from 0, a menu 112 wide starts at 688 at most.
        const QSize s = page->sizeHint().expandedTo(page->minimumSizeHint()).boundedTo(area.size());
        // Opens at the button's lower-left corner, kept inside the window.
        const int x = std::clamp(corner.x(), area.left(), area.right() + 1 - s.width());
        const int y = std::clamp(corner.y(), area.top(), area.bottom() + 1 - s.height());
        return QRect(QPoint(x, y), s);
    };
    ModalRoute *route = ModalRoute::open(menu, std::move(ra));
    const std::any r = co_await route->result();
    const std::optional<int> chosen = anyAs<int>(r);
    if (!chosen || !self)
        co_return; // dismissed: nothing changes
    // Reported also when the entry already shown is chosen again.
    if (args_.onSelected)
        args_.onSelected(*chosen);
    if (!self || !args_.showSelected)
        co_return;
    if (!args_.texts.isEmpty())
        setLabel(new SuperRichText({}, args_.texts[*chosen],
                                   {.style = args_.textStyle, .maxLines = 1, .overflow = TextOverflow::ellipsis}),
                 args_.texts[*chosen]);
    else
        setLabel(args_.items[*chosen](), QString());
}

// ---- TextTabBar ----

TextTabBar::TextTabBar(TextTabBarArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), index_(args_.initIndex) {
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(args_.margin.value_or(Insets{}).margins());
    rebuild();
}

void TextTabBar::select(int index) {
    if (index == index_)
        return; // the tabs stay, also one being pressed
    index_ = index;
    rebuild();
}

TextStyle TextTabBar::tabStyle(int i) const {
    return i == index_ ? TST::primaryBold() : TST::hintLarge();
}

// Styles and underlines are fixed when a tab is made, so a new selection needs a new row. buttons_
// is cleared first and then holds only buttons of the new row.
void TextTabBar::rebuild() {
    if (row_) {
        row_->hide();
        row_->deleteLater();
    }
    buttons_.clear();
    QList<QWidget *> kids;
    for (int i = 0; i < args_.tabs.size(); ++i) {
        auto *label = new TabLabel(textView(args_.tabs[i], tabStyle(i)), args_.tabMargin, underlined(i));
        auto *b = new ExIconButton({.text = label,
                                    .onPressed = [this, i] {
                                        // index_ is set before the rebuild, which reads it, and
                                        // onChanged comes last so that it sees the new selection.
                                        // Unlike select(), a press on the selected tab also
                                        // rebuilds and reports. This handler belongs to a button
                                        // of the old row; `i` stays valid only because that row is
                                        // deleted later.
                                        index_ = i;
                                        rebuild();
                                        if (args_.onChanged)
                                            args_.onChanged(i);
                                    },
                                    .padding = Insets{},
                                    .iconPadding = Insets{},
                                    .iconSize = 20,
                                    .alignment = Qt::AlignCenter,
                                    .skipTraversal = true});
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        buttons_.append(b);
        kids.append(b);
    }
    row_ = new FlexList(kids, {.axis = FlexAxis::row, .mainAlignment = args_.mainAlignment});
    static_cast<FlexLayout *>(layout())->addWidget(row_);
}

// ---- ExTab ----

ExTab::ExTab(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {
    font_ = fontFor({.fontSize = 14.2}, font());
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ExTab::sizeHint() const {
    // Rounded up so that a label given its hinted width does not fade: a text 56.3 wide asks for
    // 57, while 56 would make fades() true.
    return QSize(int(std::ceil(QFontMetricsF(font_).horizontalAdvance(text_))), 40);
}

bool ExTab::fades() const { return QFontMetricsF(font_).horizontalAdvance(text_) > width(); }

void ExTab::paintEvent(QPaintEvent *) {
    const qreal dpr = devicePixelRatioF();
    // Painted in an image first, because the fade scales the alpha of all it covers and would take
    // the widget's background with it. The image is sized in device pixels to stay sharp on scaled
    // screens.
    QImage img(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is drawn.
        QPainter ip(&img);
        ip.setFont(font_);
        ip.setPen(ThemeColor::text());
        const QFontMetricsF fm(font_);
        const double w = fm.horizontalAdvance(text_);
        // A text that fits is centred, 60 in 100 starting at 20; a longer one starts at 0 so that
        // only its end is lost.
        const double x = w > width() ? 0 : (width() - w) / 2;
        ip.drawText(QPointF(x, (height() - fm.height()) / 2 + fm.ascent()), text_);
        if (fades()) {
            // The end of a text too long for the room fades out.
            QLinearGradient g(width() * 0.8, 0, width(), 0);
            // Only the alpha of the colours counts here. At a width of 100 the text is full up to
            // 80, half at 90 and gone at 100.
            g.setColorAt(0, Qt::black);
            g.setColorAt(1, Qt::transparent);
            ip.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            ip.fillRect(QRectF(0, 0, width(), height()), g);
        }
    }
    QPainter(this).drawImage(0, 0, img);
}
