/*
 * Collects the serial numbers of a goods line by typing, scanning or tapping tiles. For incoming
 * goods the tiles are the numbers collected so far and a tap removes one; for outgoing goods they
 * are the numbers in stock and a tap ticks or unticks one. Changes go straight into the list
 * shared with the caller, so leaving by the close button keeps them too. That list sends no
 * signals, so a change has to be followed by refresh(). The closing_ flag lets only the first
 * request close the route.
 */
#include "pages/bill/cart/cart_sn_input_page.h"

#include "util/env.h"
#include "util/text_style.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "util/utils.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/ex_icon.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace cart_sn_input_page {
namespace {

constexpr int kColumns = 3;
constexpr int kTileHeight = 44;
constexpr int kGap = 8;
constexpr int kCheckIcon = 58906;
constexpr int kRemoveIcon = 59123;

// The tiles, painted: a page may hold a warehouse's hundreds of numbers.
class SnTiles : public QWidget {
public:
    // The owner sets these before the first layout or paint. They are called without a test, and
    // an empty std::function throws; ticked is asked only when outStock is set.
    std::function<QStringList()> texts;
    std::function<bool(const QString &)> ticked;
    std::function<void(int)> onTap;
    bool outStock = false;

    // The one source of the grid's geometry, for painting and for taps. At a width of 332 a tile
    // is (332 - 32) / 3 = 100 wide, so tile 4, in row 1 and column 1, starts at x = 8 + 108 = 116
    // and y = 8 + 52 = 60.
    QRect tileRect(int i) const {
        const int w = (width() - kGap * (kColumns + 1)) / kColumns;
        const int row = i / kColumns, col = i % kColumns;
        return QRect(kGap + col * (w + kGap), kGap + row * (kTileHeight + kGap), w, kTileHeight);
    }
    // Rounds up to full rows: 7 numbers need (7 + 2) / 3 = 3 rows, so 8 + 3 * 52 = 164 px. An
    // empty list still gives one gap, 8 px.
    int wantedHeight() const {
        const int n = int(texts().size());
        const int rows = (n + kColumns - 1) / kColumns;
        return kGap + rows * (kTileHeight + kGap);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), ThemeColor::card());
        p.setRenderHint(QPainter::Antialiasing);
        const QStringList list = texts();
        for (int i = 0; i < list.size(); ++i) {
            const QRect r = tileRect(i);
            // Incoming numbers are shown as chosen without asking, since being in the list is what
            // makes them tiles.
            const bool on = !outStock || ticked(list[i]);
            p.setPen(Qt::NoPen);
            p.setBrush(ThemeColor::secondaryHeader());
            p.drawRoundedRect(r, 6, 6);
            QFont f = font();
            setFontPx(f, on ? 14.2 : 13.6);
            f.setBold(on);
            p.setFont(f);
            p.setPen(on ? RGB::primary : KitColor::secondaryText());
            // A chosen tile gives up 26 px on the right for its mark. Wrapping anywhere matters
            // because a serial number may have no spaces to break at.
            const QRect text = r.adjusted(6, 2, on ? -26 : -6, -2);
            p.drawText(text, Qt::AlignCenter | Qt::TextWrapAnywhere, list[i]);
            const QRectF mark(r.right() - 24, r.center().y() - 10, 20, 20);
            // An outgoing number that is not ticked gets no mark at all.
            if (outStock && on)
                ExIcon::paint(p, mark, kCheckIcon, RGB::primary, 18);
            else if (!outStock)
                ExIcon::paint(p, mark, kRemoveIcon, KitColor::sliderTrack(), 16);
        }
    }
    // The whole tile is the target, its mark included, and a press in a gap does nothing.
    void mousePressEvent(QMouseEvent *e) override {
        const QStringList list = texts();
        for (int i = 0; i < list.size(); ++i)
            if (tileRect(i).contains(e->position().toPoint())) {
                // Leaves right after the call, as the tap may change the list and with it the
                // meaning of the remaining indexes.
                onTap(i);
                return;
            }
    }
};

} // namespace
} // namespace cart_sn_input_page

using cart_sn_input_page::SnTiles;

CartSnInputPage::CartSnInputPage(std::shared_ptr<QStringList> snList, QStringList stockSnList, bool isOutStock,
                                 QWidget *parent)
    : QWidget(parent), snList_(std::move(snList)), stockSnList_(std::move(stockSnList)), isOutStock_(isOutStock) {
    setObjectName(QStringLiteral("CartSnInputPage"));
    // The rest of the page dereferences the list freely, so a null one is replaced here. The
    // caller then has no share in what is collected.
    if (!snList_)
        snList_ = std::make_shared<QStringList>();
    QPointer<CartSnInputPage> self(this);

    // The input row
    auto *inputRow = new QWidget;
    auto *il = new QHBoxLayout(inputRow);
    il->setContentsMargins(6, 6, 6, 6);
    auto *close = new ExIconButton({.icon = 59123, .text = nullptr, .iconSize = 20, .color = ThemeColor::hint(),
                                    .width = 34, .height = 34});
    close->setObjectName(QStringLiteral("snClose"));
    // Closes without looking at the field, so a number typed but not entered is left out; finish()
    // would add it first.
    close->setOnPressed([self] {
        if (self && !self->closing_) {
            self->closing_ = true;
            ModalRoute::closeOwn(self);
        }
    });
    il->addWidget(close);
    il->addStretch(1);
    input_ = new TextEditor({.showClear = true,
                             .height = 34,
                             .width = 180,
                             .onSubmitted =
                                 [self](const QString &text) {
                                     if (!self)
                                         return;
                                     (void)self->addSnCode(text);
                                     // the field keeps the focus for the next number
                                     QTimer::singleShot(0, self, [self] {
                                         // By this turn the page may be on its way out, and a
                                         // closing page must not pull the focus back.
                                         if (self && !self->closing_)
                                             self->input_->input()->setFocus(Qt::OtherFocusReason);
                                     });
                                 },
                             .textInputAction = TextInputAction::done,
                             .fillColor = ThemeColor::secondaryHeader(),
                             .borderRadius = Radii::all(17),
                             .hintText = QStringLiteral("输入序列号"),
                             .style = TextStyle{.fontSize = 14.2, .fontWeight = 700, .color = RGB::primary},
                             .textAlign = Qt::AlignCenter,
                             .autofocus = true});
    input_->setObjectName(QStringLiteral("snInput"));
    il->addWidget(input_);
    il->addStretch(1);
    auto *scan = new ExIconButton({.icon = 58949, .text = nullptr, .iconSize = 22, .color = RGB::primary,
                                   .width = 34, .height = 34});
    scan->setObjectName(QStringLiteral("snScan"));
    scan->setOnPressed([self] {
        if (!self)
            return;
        self->input_->clearFocus();
        // The page is passed as an argument, not captured: the lambda object is gone when this
        // statement ends, while the coroutine's frame keeps its own copy of the parameter through
        // the scan.
        [](QPointer<CartSnInputPage> page) -> QCoro::Task<> {
            const QString code = co_await Utils::scan();
            if (page && !code.isEmpty())
                co_await page->addSnCode(code);
        }(self);
    });
    il->addWidget(scan);

    // The tiles
    auto *tiles = new SnTiles;
    tiles->outStock = isOutStock_;
    // Plain this is enough for the tile callbacks, because the tiles are a descendant of the page
    // and do not outlive it.
    tiles->texts = [this] { return tileTexts(); };
    tiles->ticked = [this](const QString &sn) { return snList_->contains(sn); };
    tiles->onTap = [this](int i) { tapTile(i); };
    tiles_ = tiles;
    tiles_->setObjectName(QStringLiteral("snTiles"));
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    // Gives the tiles the viewport's width, which tileRect() divides into columns. Their minimum
    // height, set in refresh(), is what makes the area scroll.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(tiles_);
    scroll_->viewport()->setAutoFillBackground(false);

    // The bottom bar
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("snBar"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(8, 6, 8, 6);
    auto *clear = new ExIconButton({.icon = 58883, .text = textView(QStringLiteral("清空"), TST::body()),
                                    .iconSize = 16, .color = ThemeColor::hint(), .height = 30});
    clear->setObjectName(QStringLiteral("snClear"));
    clear->setOnPressed([self] {
        if (self)
            (void)self->clearAll();
    });
    bl->addWidget(clear);
    bl->addWidget(textView(QStringLiteral("可扫码或输入，回车或点下一步添加, 【Alt+S】保存。"), TST::caption()), 1);
    countText_ = new SuperRichText({{QStringLiteral("┋"), {.fontSize = 15, .fontWeight = 700}}}, QString(),
                                   {.style = TextStyle{.fontSize = 12, .color = KitColor::secondaryText()}});
    count_ = new ExIconButton({.icon = cart_sn_input_page::kCheckIcon, .text = countText_, .iconSize = 18,
                               .color = RGB::primary, .width = 100 - 6, .height = 30,
                               .backgroundColor = ThemeColor::secondaryHeader(), .borderRadius = Radii::all(5)});
    count_->setObjectName(QStringLiteral("snCount"));
    count_->setOnPressed([self] {
        if (self)
            (void)self->finish();
    });
    bl->addWidget(count_);

    auto *card = new QVBoxLayout(this);
    card->setContentsMargins(10, 10, 10, 5);
    card->setSpacing(6);
    card->addWidget(inputRow);
    card->addWidget(scroll_, 1);
    card->addWidget(bar);

    // Works while the focus is in the page or one of its children, the input field included.
    // Without auto-repeat, holding the keys down asks finish() once.
    auto *save = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
    save->setContext(Qt::WidgetWithChildrenShortcut);
    save->setAutoRepeat(false);
    connect(save, &QShortcut::activated, this, [self] {
        if (self)
            (void)self->finish();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Has to come last, since it uses the count text, the tiles with their callbacks and the
    // scroll area.
    refresh();
}

// Gives the focus to the field on the first show only; a later show leaves it where it is.
void CartSnInputPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // after the route has taken the focus for itself
    QPointer<CartSnInputPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->input_)
            self->input_->input()->setFocus(Qt::OtherFocusReason);
    });
}

QSize CartSnInputPage::sizeHint() const {
    const int tilesH = std::clamp(static_cast<SnTiles *>(tiles_)->wantedHeight(), 160, 420);
    // Adds up the parts set in the constructor: input row 34 + 12 = 46, bar 30 + 12 = 42, card
    // margins 10 + 5 = 15 and two spacings of 6. With 164 px of tiles the page asks for 279.
    return QSize(600, 46 + 6 + tilesH + 6 + 42 + 15);
}

QStringList CartSnInputPage::tileTexts() const { return isOutStock_ ? stockSnList_ : *snList_; }

// In the coordinates of the tiles widget, which scrolls, not in those of the page.
QRect CartSnInputPage::tileRect(int index) const { return static_cast<SnTiles *>(tiles_)->tileRect(index); }

void CartSnInputPage::refresh() {
    countText_->setText(QStringLiteral("┋%1┋个").arg(snList_->size()));
    auto *tiles = static_cast<SnTiles *>(tiles_);
    // The tiles take their full height and the scroll area a bounded one. Thirty numbers make 10
    // rows or 528 px, so the area stops at 420 and the rest is scrolled to.
    tiles->setMinimumHeight(tiles->wantedHeight());
    // the dialog frame sizes the page by its minimum: the list asks its room
    scroll_->setMinimumHeight(std::clamp(tiles->wantedHeight(), 160, 420));
    tiles->update();
}

// The index refers to the list the tiles show, so it is checked against that list. An outgoing
// number is toggled; an incoming one can only be removed, because its tile exists only while it is
// collected.
void CartSnInputPage::tapTile(int index) {
    const QStringList texts = tileTexts();
    if (index < 0 || index >= texts.size())
        return;
    const QString sn = texts[index];
    if (isOutStock_ && !snList_->contains(sn))
        snList_->append(sn);
    else
        snList_->removeAll(sn);
    refresh();
}

// The text is taken by value, so the coroutine has its own copy while a tip is open. Trimming
// serves the emptiness test only; the number is compared and stored as it came.
QCoro::Task<> CartSnInputPage::addSnCode(QString text) {
    QPointer<CartSnInputPage> self(this);
    if (text.trimmed().isEmpty())
        co_return;
    if (isOutStock_) {
        // The field is emptied whether or not the number is in stock. Entering a number that is
        // already ticked unticks it, just as a tap on its tile does.
        input_->controller()->setText(QString());
        if (stockSnList_.contains(text)) {
            if (snList_->contains(text))
                snList_->removeAll(text);
            else
                snList_->append(text);
            refresh();
        } else {
            co_await UiService::showTips(QString(), QStringLiteral("【") + text + QStringLiteral("】\n库存无此序列号, 不能出库！"));
        }
        co_return;
    }
    if (snList_->contains(text)) {
        Toast::show(QStringLiteral("已经输入此序列号!, 不能重复添加"));
        co_return; // the field keeps the number for correcting it
    }
    snList_->append(text);
    input_->controller()->setText(QString());
    refresh();
    // A new number is appended, so its tile is in the last row. Scrolling waits a turn, until the
    // scroll area has taken in the new height; before that the bottom would still be the old one.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->scroll_->ensureVisible(0, self->tiles_->height(), 0, 0);
    });
}

// Takes in a number still standing in the field before closing, so it need not be entered first.
// If adding it brings up a tip, the page closes after the tip is done.
QCoro::Task<> CartSnInputPage::finish() {
    QPointer<CartSnInputPage> self(this);
    if (closing_)
        co_return;
    const QString typed = input_->text();
    if (!typed.isEmpty())
        co_await addSnCode(typed);
    // The wait may have been long enough for the page to be closed or destroyed. self is tested
    // first because closing_ belongs to the page and must not be read once it is gone.
    if (!self || closing_)
        co_return;
    closing_ = true;
    ModalRoute::closeOwn(this);
}

QCoro::Task<> CartSnInputPage::clearAll() {
    QPointer<CartSnInputPage> self(this);
    if (snList_->isEmpty())
        co_return;
    const bool yes = co_await UiService::confirm(QStringLiteral("确认清空所有序列号吗?"));
    if (!self || !yes)
        co_return;
    // Empties the shared list itself and does not swap in a new one, so the caller's pointer still
    // sees the result.
    snList_->clear();
    refresh();
}
