/*
 * Shows one goods as a read-only card: basic data, price table, stock, attributes and mall data,
 * with buttons to edit, copy, delete, share and print labels. loadData() fills a copy of the model
 * for goodsId_, moves it into the shared model and calls redraw(), which rebuilds the whole
 * content; loadSummary() then adds the movement figures and redraws again. Stepping to a neighbour
 * changes goodsId_ and loads again, and a generation counter discards replies that arrive for an
 * earlier load. Leaving, copying, deleting, the reports and label printing close through
 * closeWith(), which acts once and hands the opener its result. The coroutines hold a QPointer to
 * the page, since it can be destroyed while they wait.
 */
#include "pages/base/goods/goods_info_page.h"
#include "clock/clock.h"
#include "forms/report/goods/goods_jxc_info_form.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "pages/report/goods/goods_jxc_info_page.h"
#include "pages/report/stock/stock_query_info_page.h"

#include "model/goods_list_model.h"
#include "model/stock_model.h"
#include "pages/base/goods/goods_edit_page.h"
#include "pages/base/goods/goods_share_page.h"
#include "pages/base/goods/goods_video_page.h"
#include "util/device_utils.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/pressable.h"
#include "widgets/common_widget.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/item_editor.h"
#include "widgets/media/image_viewer.h"
#include "widgets/media/load_image.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/routes/form_routes.h"
#include "print/print_label_form.h"
#include "print/print_label_page.h"
#include "widgets/text/super_rich_text.h"

#include <QTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace goods_info_page {
namespace {

constexpr int kEditIcon = 0xE641;
constexpr int kBackIcon = 0xE7BA;
constexpr int kPrevIcon = 0xE642;
constexpr int kNextIcon = 0xE643;
constexpr int kShareIcon = 0xE7A5;
constexpr int kCopyIcon = 0xE7BE;
constexpr int kDeleteIcon = 0xE70A;
constexpr int kPrintIcon = 0xE6D5;
constexpr int kArrowIcon = 0xE70C;
constexpr int kPlayIcon = 0xE648;
// The bar lies over the bottom of the scroll area, so the blank space that redraw() adds at the
// end of the content must stay larger than this.
constexpr int kBarHeight = 80;
// Horizontal pixels a drag must exceed before it steps to another goods; a drag of exactly 60 does
// nothing.
constexpr double kStepDrag = 60;

// A tap target around a view (the picture, the video box, the two report lines).
class TapArea : public Pressable {
public:
    // Adding the child to the layout also makes this widget its parent, so the child is deleted
    // with the tap area.
    TapArea(QWidget *child, std::function<void()> onTap) : onTap_(std::move(onTap)) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(child);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    bool hasClick() const override { return true; }
    bool hasLongPress() const override { return false; }
    void click() override {
        // Calls a copy of the callback: an action may redraw or close the page and so delete this
        // widget, and the copy keeps the callable alive until it returns.
        if (auto f = onTap_)
            f();
    }
    void longPress() override {}

private:
    std::function<void()> onTap_;
};

// One cell of the price table: a right and a bottom border around its text.
class PriceCell : public QWidget {
public:
    PriceCell(const QString &text, const TextStyle &style, int width, int height, bool header) : header_(header) {
        setFixedSize(width, height);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(6, 0, 4, 0);
        auto *t = textView(text, style);
        t->setObjectName(QStringLiteral("priceText"));
        l->addWidget(t, 1, Qt::AlignVCenter | Qt::AlignLeft);
    }

protected:
    // The fill comes first so that the header colour does not cover the border lines. Drawing only
    // right and bottom keeps the line between two neighbouring cells one pixel thick; PriceBox
    // supplies the outer top and left lines.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        if (header_)
            p.fillRect(rect(), ThemeColor::secondaryHeader());
        p.setPen(ThemeColor::gridBorder());
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
    }

private:
    bool header_;
};

// The table's box: card-coloured, with a thin top and left border.
class PriceBox : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), ThemeColor::card());
        p.setPen(ThemeColor::gridBorder());
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
    }
};

QWidget *infoCard(QWidget *content, Insets padding = Insets::all(10)) {
    auto *card = new QWidget;
    fillBackground(card, ThemeColor::card());
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(padding.margins());
    l->addWidget(content);
    return card;
}

QWidget *infoRow(const QString &title, const QString &value) {
    return new ItemText({.title = title, .padding = Insets::symmetric(0, 3), .value = value});
}

// Null entries are skipped, so a caller can write a condition straight into the list to leave a
// row out.
QWidget *infoColumn(const QList<QWidget *> &rows) {
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (QWidget *r : rows)
        if (r)
            l->addWidget(r);
    return w;
}

// A full-width line with a right arrow at its end.
QWidget *arrowLine(const QString &objectName, const QString &text, std::function<void()> onTap) {
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(textView(text, TST::label()), 1);
    // The arrow is disabled because it is decoration; the action belongs to the TapArea wrapped
    // around the whole line.
    l->addWidget(new ExIconButton({.icon = kArrowIcon, .text = nullptr, .enabled = false, .iconSize = 16,
                                   .color = ThemeColor::hint()}));
    auto *tap = new TapArea(infoCard(row, Insets::symmetric(10, 8)), std::move(onTap));
    tap->setObjectName(objectName);
    return tap;
}

QString qtyText(double v) { return roundToQty(v); }

} // namespace
} // namespace goods_info_page

namespace gip = goods_info_page;

// Builds the frame once: title row, scroll area and bottom bar. Only the scrolled content is
// replaced later, by redraw(). goodsId_ is read from args_, so args_ has to be declared before it
// in the class, because members are initialised in declaration order.
GoodsInfoPage::GoodsInfoPage(GoodsInfoArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), goodsId_(args_.id), model_(std::make_unique<GoodsInfoModel>()) {
    setObjectName(QStringLiteral("GoodsInfoPage"));
    auto *titleRow = new QWidget;
    auto *tl = new QHBoxLayout(titleRow);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    auto *back = new ExIconButton({.icon = gip::kBackIcon, .text = nullptr, .onPressed = [this] { leave(); },
                                   .color = ThemeColor::titleBarIcon()});
    back->setObjectName(QStringLiteral("backButton"));
    tl->addWidget(back);
    tl->addWidget(new MouseMovedTitle(textView(QStringLiteral("货品详情"), TST::title())), 1);
    // edit() is a coroutine and its task is dropped here. A dropped QCoro task keeps running,
    // which is why the coroutines started this way test their QPointer after a wait before
    // touching the page again.
    auto *editButton = new ExIconButton({.icon = gip::kEditIcon,
                                         .text = textView(QStringLiteral("修改"), {.fontSize = 13}),
                                         .onPressed = [this] { (void)edit(); },
                                         .borderRadius = Radii{0, 10, 0, 10}});
    editButton->setObjectName(QStringLiteral("editButton"));
    tl->addWidget(editButton);
    fillBackground(titleRow, ThemeColor::appBar());

    // The holder has no layout: its two children overlap and are positioned by placeContent(). The
    // filter catches its resizes, as nothing else would move them.
    holder_ = new QWidget;
    holder_->installEventFilter(this);
    scroll_ = new QScrollArea(holder_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Mouse events over the scrolled area arrive at the viewport, not at the QScrollArea, so the
    // sideways drag has to be watched there.
    scroll_->viewport()->installEventFilter(this);
    fillBackground(scroll_->viewport(), ThemeColor::scaffoldBackground());

    auto *bar = new QWidget(holder_);
    bar->setObjectName(QStringLiteral("bottomBar"));
    bar->setFixedHeight(gip::kBarHeight);
    fillBackground(bar, ThemeColor::background());
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(0, 1, 0, 0);
    bl->setSpacing(0);
    // Makes one icon-over-text button. An empty text passes an optional that holds a null widget
    // rather than an empty optional; a given colour is used for both icon and text.
    const auto barButton = [bar](const char *name, int icon, const QString &text, std::function<void()> onPressed,
                                 std::optional<QColor> color = std::nullopt) {
        auto *b = new ExIconButton({.icon = icon,
                                    .text = text.isEmpty() ? std::optional<QWidget *>(nullptr)
                                                           : textView(text, color ? TextStyle{.fontSize = 12, .color = color}
                                                                                  : TST::detail()),
                                    .onPressed = std::move(onPressed),
                                    .infoStyle = ButtonInfoStyle::CIT,
                                    .color = color});
        b->setObjectName(QString::fromLatin1(name));
        b->setParent(bar);
        return b;
    };
    // The two step buttons keep a fixed 50 pixels, while the four between them share the remaining
    // width equally through their stretch of 1.
    auto *prev = barButton("prevButton", gip::kPrevIcon, QString(), [this] { loadPrevGoods(); });
    prev->setFixedWidth(50);
    bl->addWidget(prev);
    bl->addWidget(barButton("shareButton", gip::kShareIcon, QStringLiteral("分享"), [this] { share(); }, KitColor::gift()), 1);
    bl->addWidget(barButton("copyButton", gip::kCopyIcon, QStringLiteral("复制新增"), [this] { (void)copyGoods(); }), 1);
    bl->addWidget(barButton("deleteButton", gip::kDeleteIcon, QStringLiteral("删除"), [this] { (void)deleteGoods(); }), 1);
    bl->addWidget(barButton("printButton", gip::kPrintIcon, QStringLiteral("打印标签"), [this] { printLabel(); }), 1);
    auto *next = barButton("nextButton", gip::kNextIcon, QString(), [this] { loadNextGoods(); });
    next->setFixedWidth(50);
    bl->addWidget(next);

    auto *frame = new QWidget;
    auto *fl = new QVBoxLayout(frame);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(0);
    fl->addWidget(titleRow);
    fl->addWidget(new MouseKeyboardScroll(holder_, scroll_->verticalScrollBar(),
                                          {.scrollStep = 50, .keyTypes = {KeyType::Page}}),
                  1);
    fillBackground(frame, ThemeColor::scaffoldBackground());
    // Esc takes the same way out as the back button, so a goods saved in the editor is still
    // handed to the opener.
    auto *keys = new DeskTopKeyboardPress(frame, [this](QWidget *, QKeyEvent *e) {
        if (e->type() == QEvent::KeyPress && e->key() == Qt::Key_Escape) {
            leave();
            return KeyResult::handled;
        }
        return KeyResult::ignored;
    });
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(keys);

    // Draws once from the still empty model so that the card has content at once. This needs the
    // scroll area, holder and bar built above. The load waits for the event loop, and therefore
    // starts after the constructor has returned.
    redraw();
    QPointer<GoodsInfoPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            (void)self->loadData();
    });
}

GoodsInfoPage::~GoodsInfoPage() = default;

// Shows the card and waits for its route to finish. The pointer form of any_cast gives null for an
// empty value or another type, so closing without a result becomes nullopt instead of an
// exception. A deleted goods comes back as an entry with id -1.
QCoro::Task<std::optional<GoodsListData>> GoodsInfoPage::open(GoodsInfoArgs args, bool barrierDismissible) {
    auto *page = new GoodsInfoPage(std::move(args));
    auto showing = Routes::inst().to(page, {.barrierDismissible = barrierDismissible});
    const std::any result = co_await showing;
    if (const auto *goods = std::any_cast<GoodsListData>(&result))
        co_return *goods;
    co_return std::nullopt;
}

void GoodsInfoPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // A click outside hands the editor's result over too.
    if (ModalRoute *route = ModalRoute::of(this)) {
        QPointer<GoodsInfoPage> self(this);
        route->setWillDismiss([self]() -> QCoro::Task<bool> {
            // With no editor result the route may dismiss itself. Otherwise leave() closes it with
            // the result, and false stops the plain dismissal, which would carry none.
            if (!self || !self->editorResult_)
                co_return true;
            self->leave();
            co_return false;
        });
    }
}

// ---- Loading

QCoro::Task<> GoodsInfoPage::loadData() {
    // Loads goodsId_ and redraws. It is used for the first load, for stepping and for refreshing
    // after the editor closes.
    QPointer<GoodsInfoPage> self(this);
    // Taking a new number makes every load still under way stale. Example: goods 7 loads as
    // generation 1, the user steps to goods 8 and generation 2 starts; when the reply for 7
    // arrives, 1 differs from 2 and it is dropped. The id is copied because goodsId_ can change
    // during the wait.
    const int generation = ++generation_;
    const int id = goodsId_;
    // A reload of the same goods, as after editing, keeps its figures on screen until the new ones
    // arrive.
    if (model_->goodsInfo.id.value_or(0) != id)
        summary_.reset(); // never another goods' figures while this one loads
    // The goods loads into a copy, taken over only while it is still the one
    // shown: a late reply for a goods stepped past must not show.
    auto scratch = std::make_shared<GoodsInfoModel>(*model_);
    // The copy brings along the entries of the previous load, so without the clear the list would
    // grow by two with each load. The type names are empty when there is no firm configuration.
    scratch->skuTypeList.clear();
    scratch->skuTypeList.append({GoodsInfoModel::kSize, Firm::config ? Firm::config->sizeTypeName.get() : QString()});
    scratch->skuTypeList.append({GoodsInfoModel::kColor, Firm::config ? Firm::config->colorTypeName.get() : QString()});
    ++pending_;
    // scratch is held by the coroutine itself, so the load has a valid model to write to even if
    // the page is destroyed meanwhile.
    auto loading = scratch->loadGoodsInfo(id);
    co_await loading;
    if (!self)
        co_return;
    // Counted down before the generation test, so that a stale load does not stay counted as
    // pending.
    --pending_;
    if (generation != generation_)
        co_return;
    *model_ = std::move(*scratch);
    // Set once the model holds the requested id, and kept from then on: a later load that brings
    // another id does not clear it.
    loaded_ = loaded_ || model_->goodsInfo.id.value_or(0) == id;
    redraw();

    const QDateTime now = Clock::now();
    // 2592000 seconds are 30 days. Opened on 31 March at 15:00, the range runs from 1 March
    // 00:00:00 to 31 March 23:59:59. Both ends are kept in members because openJxc() passes the
    // same range to the report.
    begin_ = QDateTime(now.addSecs(-2592000).date(), QTime(0, 0));
    end_ = QDateTime(now.date(), QTime(23, 59, 59));
    (void)loadSummary(id, generation);
}

// Fetches the movement figures for the range in begin_ and end_, which must be set before the
// call. It carries the generation of the load that started it, so stepping on while it waits
// discards its answer as well.
QCoro::Task<> GoodsInfoPage::loadSummary(int goodsId, int generation) {
    QPointer<GoodsInfoPage> self(this);
    ++pending_;
    auto asking = StockModel::getGoodsJxcList(begin_, end_, goodsId, 1, 1);
    const QList<GoodsJxcListData> rows = co_await asking;
    if (!self)
        co_return;
    --pending_;
    if (generation != generation_)
        co_return;
    // No rows means no summary, and redraw() then leaves the whole section out.
    summary_ = rows.isEmpty() ? std::nullopt : std::optional<GoodsJxcListData>(rows.first());
    redraw();
}

// Steps back in the opener's id list; without a list it does nothing.
void GoodsInfoPage::loadPrevGoods() {
    if (!args_.idList)
        return;
    const QList<int> &ids = *args_.idList;
    const qsizetype i = ids.indexOf(goodsId_);
    // Covers both the first entry, index 0, and a goods that is not in the list, index -1.
    if (i < 1) {
        Toast::show(QStringLiteral("没有上一个商品了"));
        return;
    }
    goodsId_ = ids.at(i - 1);
    (void)loadData();
}

void GoodsInfoPage::loadNextGoods() {
    if (!args_.idList)
        return;
    const QList<int> &ids = *args_.idList;
    const qsizetype i = ids.indexOf(goodsId_);
    // In a list of three the last index is 2, and 2 >= 2 stops here. An empty list stops too, as
    // -1 >= -1, so at() below is not reached with it.
    if (i >= ids.size() - 1) {
        Toast::show(QStringLiteral("没有下一个商品了"));
        return;
    }
    // goodsId_ changes at once, while the content on screen is replaced only when the load has
    // finished.
    goodsId_ = ids.at(i + 1);
    (void)loadData();
}

// ---- Actions

QCoro::Task<> GoodsInfoPage::edit() {
    QPointer<GoodsInfoPage> self(this);
    // The editor works on this page's model through a raw pointer. loadData() assigns into the
    // existing object instead of replacing it, so a reload does not invalidate that pointer.
    GoodsEditArgs args{.goodsId = goodsId_, .infoModel = model_.get()};
    auto editing = GoodsEditPage::open(std::move(args));
    const std::optional<GoodsListData> saved = co_await editing;
    if (!self)
        co_return;
    // Kept for leave(), which returns it when the card closes. Closing the editor without saving
    // leaves the result of an earlier save in place.
    if (saved)
        editorResult_ = saved;
    // Also without a save: the editor typed into the card's own model.
    co_await loadData();
}

QCoro::Task<> GoodsInfoPage::copyGoods() {
    QPointer<GoodsInfoPage> self(this);
    // No model is passed, so the editor uses its own and typing in the copy does not touch this
    // card.
    GoodsEditArgs args{.goodsId = goodsId_, .isCopy = true};
    auto editing = GoodsEditPage::open(std::move(args));
    const std::optional<GoodsListData> copy = co_await editing;
    // The card closes whether or not a copy was saved: with the new goods as its result, or with
    // none.
    if (self)
        closeWith(copy);
}

QCoro::Task<> GoodsInfoPage::deleteGoods() {
    QPointer<GoodsInfoPage> self(this);
    auto asking = showConfirmDialog(QStringLiteral("确认删除") + model_->nameCtrl + QStringLiteral("吗?"));
    // The answer is awaited first and the page tested afterwards, because the page may be
    // destroyed while the dialog is open.
    if (!co_await asking || !self)
        co_return;
    auto deleting = GoodsListModel::deleteGoods({goodsId_});
    const bool done = co_await deleting;
    // When the deletion did not succeed the card stays open and unchanged.
    if (!self || !done)
        co_return;
    // The id -1 lets the opener tell a deletion from a saved goods and from closing without a
    // result.
    GoodsListData gone;
    gone.id = -1;
    closeWith(gone);
}

void GoodsInfoPage::openStock() {
    // Name and id are copied before closing, since the page and its model may be gone afterwards;
    // nothing below closeWith() may use a member. The desktop app opens a form, other builds a
    // page.
    const QString name = model_->nameCtrl;
    const int goodsId = goodsId_;
    closeWith(std::nullopt);
    if (!ENV::isDesktopApp) {
        auto t = Routes::inst().to(new StockQueryInfoPage(goodsId, 0));
        Q_UNUSED(t);
        return;
    }
    auto t = StockQueryInfoForm::open(goodsId, 0, name + QStringLiteral("库存详情"));
    Q_UNUSED(t);
}

void GoodsInfoPage::openJxc() {
    // Stepping to another goods clears the summary at once, but the line stays on screen until the
    // next redraw, so a tap can arrive with nothing to show.
    if (!summary_)
        return;
    // The report gets its own copies of the figures and dates, taken before the card closes.
    GoodsJxcListData data = *summary_;
    const QDateTime begin = begin_, end = end_;
    closeWith(std::nullopt);
    if (!ENV::isDesktopApp) {
        auto t = Routes::inst().to(new GoodsJxcInfoPage(std::move(data), begin, end));
        Q_UNUSED(t);
        return;
    }
    auto t = GoodsJxcInfoForm::open(std::move(data), begin, end);
    Q_UNUSED(t);
}

void GoodsInfoPage::share() {
    // The desktop navigator cannot put a page in the card's place: it says so and the card stays.
    auto t = Routes::inst().replace(new GoodsSharePage({.idList = {goodsId_}}), true);
    Q_UNUSED(t);
}

void GoodsInfoPage::printLabel() {
    // The card closes first: the labels are built after it is gone.
    const int id = goodsId_;
    // From here on only the local id is used, not the page.
    closeWith(std::nullopt);
    auto t = ENV::isDesktopApp ? PrintLabelForm::openForGoods(id) : PrintLabelPage::openForGoods(id);
    Q_UNUSED(t);
}

void GoodsInfoPage::playVideo() {
    const VideoData &v = model_->video;
    if (DeviceUtils::isDesktop()) {
        // On a desktop system the video is handed to the outside: a network video by its address,
        // other sources by their file path.
        if (v.source == ImgSource::net)
            ImageUtils::openHttpUrl(v.video);
        else
            ImageUtils::openFileUrl(v.path);
        return;
    }
    UiService::showLoading(QStringLiteral("正在加载视频数据，请稍后"));
    // The lambda captures nothing and takes the video by value. Its closure is gone as soon as the
    // call returns, while the parameter lives on inside the coroutine. The reference v would not
    // do across the wait, as a reload replaces the model's contents.
    auto t = [](VideoData video) -> QCoro::Task<> {
        auto showing = Routes::inst().to(new GoodsVideoPage(video));
        co_await showing;
        UiService::closeLoading();
    }(v);
    Q_UNUSED(t);
}

// The common way out for the back button, Esc and a click outside after a save: it returns the
// last goods saved in the editor, if there is one.
void GoodsInfoPage::leave() { closeWith(editorResult_); }

// Closes the card with an optional result. open() recognises only a GoodsListData in the std::any,
// so that exact type has to be stored; an empty any stands for no result.
void GoodsInfoPage::closeWith(std::optional<GoodsListData> result) {
    // A second request, such as a double click on the back button, must not close again, since it
    // could take away the route beneath.
    if (closing_)
        return;
    closing_ = true;
    std::any value;
    if (result)
        value = *result;
    if (ModalRoute::of(this))
        ModalRoute::closeOwn(this, std::move(value));
    else
        Routes::inst().back(std::move(value));
}

// ---- Dragging and layout

bool GoodsInfoPage::eventFilter(QObject *watched, QEvent *event) {
    // The holder's filter is installed before the scroll area exists, and creating that child
    // already sends the holder an event.
    if (!scroll_)
        return false; // still being built
    // Returns false, as every path here does: the filter only watches, and the event continues to
    // its target.
    if (watched == holder_ && event->type() == QEvent::Resize) {
        placeContent();
        return false;
    }
    // children added while the page is built reach here before the scroller exists
    if (!scroll_ || watched != scroll_->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::LeftButton) {
            // Global coordinates are needed because placeContent() moves the scroll area, and the
            // viewport with it, during the drag. Local positions would shift along with the view
            // and falsify the offset.
            dragFrom_ = m->globalPosition();
            dragOffset_ = 0;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(event);
        // Moves count only after a press seen here and while the left button is still down.
        if (dragFrom_ && (m->buttons() & Qt::LeftButton)) {
            dragOffset_ = m->globalPosition().x() - dragFrom_->x();
            placeContent();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!dragFrom_)
            break;
        // The offset is saved before the reset, since the view snaps back to 0 first and the
        // decision follows. Dragging 75 pixels to the right loads the previous goods, 75 to the
        // left the next one, and 40 either way just returns the view.
        const double offset = dragOffset_;
        dragFrom_.reset();
        dragOffset_ = 0;
        placeContent();
        if (offset > gip::kStepDrag)
            loadPrevGoods();
        else if (offset < -gip::kStepDrag)
            loadNextGoods();
        break;
    }
    default:
        break;
    }
    return false;
}

void GoodsInfoPage::resizeEvent(QResizeEvent *e) {
    // The content remembers the width it was built for, so a change of height alone does not
    // rebuild it.
    QWidget::resizeEvent(e);
    static_cast<void>(e);
    // The price cells follow the card's width.
    if (content_ && content_->property("pageWidth").toInt() != width())
        redraw();
}

// Gives the scroll area the full size of the holder and shifts it by the drag offset, while the
// bar stays at the bottom edge. With an offset of 40 the content moves 40 pixels right and the bar
// does not move.
void GoodsInfoPage::placeContent() {
    const QRect r = holder_->rect();
    scroll_->setGeometry(int(dragOffset_), 0, r.width(), r.height());
    // The bar is found by its object name among the direct children, so the name here must match
    // the one set in the constructor.
    if (auto *bar = holder_->findChild<QWidget *>(QStringLiteral("bottomBar"), Qt::FindDirectChildrenOnly)) {
        bar->setGeometry(0, r.height() - gip::kBarHeight, r.width(), gip::kBarHeight);
        // Keeps the bar above the scroll area, which also covers the bar's strip.
        bar->raise();
    }
}

// ---- Drawing

void GoodsInfoPage::redraw() {
    // The position is read before the content is replaced and set again at the end, so a redraw of
    // the same goods does not jump to the top.
    const int scrollAt = scroll_->verticalScrollBar()->value();
    auto *content = new QWidget;
    // Read by resizeEvent() to decide whether the price cells still fit.
    content->setProperty("pageWidth", width());
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const auto band = [](const QString &title) { return new GreyDivider(title, Insets{10, 8, 10, 6}); };
    l->addWidget(band(QStringLiteral("基本信息")));
    l->addWidget(basicBlock());
    l->addWidget(band(QStringLiteral("规格和价格")));
    l->addWidget(priceBlock());
    l->addWidget(band(QStringLiteral("当前库存")));
    l->addWidget(gip::arrowLine(QStringLiteral("stockLine"),
                                QStringLiteral("库存总数：") + roundToQty(args_.stockQty.value_or(0)) + QLatin1Char(' ')
                                    + model_->goodsInfo.unitName.value_or(QString()),
                                [this] { openStock(); }));
    // Present only after loadSummary() has found a row, so the card first appears without this
    // section and gains it on a later redraw.
    if (summary_) {
        l->addWidget(band(QStringLiteral("进销存统计")));
        const GoodsJxcListData &s = *summary_;
        l->addWidget(gip::arrowLine(QStringLiteral("jxcLine"),
                                    QStringLiteral("近30天：进货") + gip::qtyText(s.purQty) + QStringLiteral("，销售")
                                        + gip::qtyText(s.saleQty) + QStringLiteral("，调拨") + gip::qtyText(s.transQty)
                                        + QStringLiteral("，调整") + gip::qtyText(s.adjQty),
                                    [this] { openJxc(); }));
    }
    l->addWidget(band(QStringLiteral("属性")));
    l->addWidget(skuBlock());
    l->addWidget(band(QStringLiteral("其他")));
    l->addWidget(otherBlock());
    l->addWidget(band(QStringLiteral("商城资料")));
    l->addWidget(mallBlock());
    // Lets the last lines scroll clear of the 80 pixel bar that covers the bottom edge.
    l->addSpacing(100);
    l->addStretch(1);
    // QScrollArea deletes its previous widget here, so pointers into the old content must not be
    // kept across a redraw.
    scroll_->setWidget(content); // the old content goes
    content_ = content;
    scroll_->verticalScrollBar()->setValue(scrollAt);
    placeContent();
}

QWidget *GoodsInfoPage::basicBlock() {
    const GoodsInfoModel &m = *model_;
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    const QString photo = m.goodsInfo.photo;
    if (!photo.isEmpty()) {
        auto *picture = new LoadImage({.path = photo, .width = 90, .height = 90,
                                       .style = QStringLiteral("?imageMogr2/crop/200x200/gravity/center"), .radius = 6});
        // The path is captured by value because the model may be reloaded while this picture is on
        // screen. The card shows a cropped 200x200 version, and the viewer asks for the uncropped
        // picture.
        auto *tap = new gip::TapArea(picture, [photo] {
            ImageViewer::open(ImageUtils::imageUrl(photo, QStringLiteral("?imageMogr2/format/webp")));
        });
        tap->setObjectName(QStringLiteral("photo"));
        tap->setFixedSize(90, 90);
        l->addWidget(tap, 0, Qt::AlignTop);
    }
    // Empty fields give null entries, which infoColumn() drops. The class row depends on the name,
    // so both are absent until a goods has loaded.
    l->addWidget(gip::infoColumn({
                     m.codeCtrl.isEmpty() ? nullptr : gip::infoRow(QStringLiteral("货号："), m.codeCtrl),
                     m.nameCtrl.isEmpty() ? nullptr : gip::infoRow(QStringLiteral("名称："), m.nameCtrl),
                     m.barcodeCtrl.isEmpty() ? nullptr : gip::infoRow(QStringLiteral("条码："), m.barcodeCtrl),
                     m.nameCtrl.isEmpty() ? nullptr
                                          : gip::infoRow(QStringLiteral("分类："), m.goodsInfo.className.value_or(QString())),
                 }),
                 1, Qt::AlignTop);
    return gip::infoCard(row);
}

// Returns the first price that matches specification and level, with missing ids counted as 0.
// Without a match the cell stays empty. Levels of type P show asterisks when the firm data does
// not allow viewing cost prices, and that applies only where a price entry exists.
QString GoodsInfoPage::priceText(int specId, const PriceLevelData &level) const {
    for (const GoodsInfoDataPrice &p : model_->goodsInfo.price) {
        if (p.specId.value_or(0) != specId || p.priceLevelId.value_or(0) != level.id.get())
            continue;
        if (level.type.get() == QLatin1String("P") && !Firm::data.viewCostPrice.get())
            return QStringLiteral("***");
        return roundToPrice(p.price);
    }
    return QString();
}

// Builds a grid with one row per specification and one column per price level, plus a header row
// and a leading name column.
QWidget *GoodsInfoPage::priceBlock() {
    const int pageWidth = width();
    // A page 400 wide gives (400 - 24) / 4 = 94 pixels a cell; at 340 or less the cells are fixed
    // at 85.
    const int cellWidth = pageWidth <= 340 ? 85 : (pageWidth - 24) / 4;
    const int cellHeight = int(30 * ENV::fontScaleFactor);
    auto *table = new gip::PriceBox;
    table->setObjectName(QStringLiteral("priceTable"));
    auto *grid = new QGridLayout(table);
    // The one pixel at the top and left leaves room for the lines PriceBox draws there; the cells
    // would cover them otherwise.
    grid->setContentsMargins(1, 1, 0, 0);
    grid->setSpacing(0);
    const TextStyle cellStyle = TST::label();
    const TextStyle priceStyle = TST::bodyBold();
    grid->addWidget(new gip::PriceCell(QStringLiteral("单位规格"), cellStyle, cellWidth, cellHeight, true), 0, 0);
    for (int c = 0; c < Firm::priceLevelList.size(); ++c)
        grid->addWidget(new gip::PriceCell(Firm::priceLevelList[c].name.get(), cellStyle, cellWidth, cellHeight, true), 0, c + 1);
    const QList<GoodsInfoDataSpec> &specs = model_->goodsInfo.spec;
    for (int r = 0; r < specs.size(); ++r) {
        grid->addWidget(new gip::PriceCell(specs[r].name, cellStyle, cellWidth, cellHeight, false), r + 1, 0);
        for (int c = 0; c < Firm::priceLevelList.size(); ++c)
            grid->addWidget(new gip::PriceCell(priceText(specs[r].id.get(), Firm::priceLevelList[c]), priceStyle,
                                               cellWidth, cellHeight, false),
                            r + 1, c + 1);
    }
    // More than a few price levels make the table wider than the page, so it gets its own
    // horizontal scrolling while the card scrolls vertically.
    auto *side = new QScrollArea;
    side->setFrameShape(QFrame::NoFrame);
    side->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    side->setWidget(table);
    table->adjustSize();
    // The height is that of the table, plus the scroll bar only when one is needed. On a page 400
    // wide, four columns take 4 * 94 + 1 = 377 and fit; six take 565, and the bar's height is
    // added so that it does not hide the last row.
    side->setFixedHeight(table->sizeHint().height()
                         + (table->sizeHint().width() > pageWidth ? side->horizontalScrollBar()->sizeHint().height() : 0));
    fillBackground(side->viewport(), ThemeColor::card());
    return side;
}

// Lists the two types set up in loadData(), then the firm's attribute types. A type without a
// value for this goods still gets its row, with an empty text.
QWidget *GoodsInfoPage::skuBlock() {
    const GoodsInfoModel &m = *model_;
    QList<QWidget *> rows;
    for (const SkuType &type : m.skuTypeList)
        rows.append(gip::infoRow(type.name + QStringLiteral("："), m.skuNameMap.value(type.id)));
    for (const AttrTypeData &type : Firm::attrTypeList) {
        const int id = type.id.value_or(0);
        rows.append(gip::infoRow(type.name.value_or(QString()) + QStringLiteral("："),
                                 m.attrNameMap.find(id) ? *m.attrNameMap.find(id) : QString()));
    }
    return gip::infoCard(gip::infoColumn(rows));
}

// A status other than 1 is shown as disabled. The stock limits and the shelf life days appear only
// while their switch is on.
QWidget *GoodsInfoPage::otherBlock() {
    const GoodsInfoModel &m = *model_;
    const auto onOff = [](bool on) { return on ? QStringLiteral("开启") : QStringLiteral("关闭"); };
    return gip::infoCard(gip::infoColumn({
        gip::infoRow(QStringLiteral("备注："), m.commentCtrl),
        gip::infoRow(QStringLiteral("状态："), m.status == 1 ? QStringLiteral("启用") : QStringLiteral("停用")),
        gip::infoRow(QStringLiteral("库存预警："), m.stockWarn ? QStringLiteral("上限=") + m.upperLimitCtrl + QStringLiteral("，下限=")
                                                                    + m.lowerLimitCtrl
                                                              : QStringLiteral("关闭")),
        gip::infoRow(QStringLiteral("批次管理："), onOff(m.batchState)),
        gip::infoRow(QStringLiteral("保质期管理："), m.expState ? QStringLiteral("保质期：") + m.expDaysCtrl + QStringLiteral("天，提前预警")
                                                                     + m.warnDaysCtrl + QStringLiteral("天")
                                                               : QStringLiteral("关闭")),
        gip::infoRow(QStringLiteral("序列号管理："), onOff(m.snState)),
    }));
}

QWidget *GoodsInfoPage::mallBlock() {
    const GoodsInfoModel &m = *model_;
    const GoodsInfoData &g = m.goodsInfo;
    // The comparison below is made on the rounded text, so a missing quantity, and one that rounds
    // to "0", are both shown as unlimited.
    const QString moq = roundToQty(g.moq.value_or(0));
    // The customer row has three cases: empty while the goods is not on the shelves, all customers
    // when it is and no names are set, and otherwise the names.
    QList<QWidget *> rows{
        gip::infoRow(QStringLiteral("上架状态："), m.onShelves ? QStringLiteral("已上架") : QStringLiteral("未上架")),
        gip::infoRow(QStringLiteral("起订量："), moq == QLatin1String("0") ? QStringLiteral("不限制") : moq),
        gip::infoRow(QStringLiteral("限定客户："), !m.onShelves ? QString()
                                                  : m.shelvesTpNames.isEmpty() ? QStringLiteral("不限制，全部客户")
                                                                               : m.shelvesTpNames),
    };
    if (g.video.isEmpty()) {
        rows.append(gip::infoRow(QStringLiteral("商城视频："), QStringLiteral("无")));
    } else {
        rows.append(gip::infoRow(QStringLiteral("商城视频："), QString()));
        auto *box = new QWidget;
        box->setFixedHeight(200);
        auto *stack = new QGridLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        // The thumbnail and the play overlay share grid cell 0,0; the overlay is added later and
        // therefore lies on top.
        stack->addWidget(new LoadImage({.path = g.videoThumbnail, .height = 200, .fit = BoxFit::fitHeight,
                                        .style = QStringLiteral("?imageMogr2/crop/1000x1000/gravity/center/format/webp")}),
                         0, 0);
        auto *over = new QWidget;
        auto *ol = new QVBoxLayout(over);
        ol->addStretch(1);
        ol->addWidget(new ExIconButton({.icon = gip::kPlayIcon, .text = nullptr, .enabled = false, .iconSize = 50,
                                        .color = RGB::primary}),
                      0, Qt::AlignHCenter);
        ol->addWidget(textView(QStringLiteral("点击可预览视频内容 ..."), TST::note()), 0, Qt::AlignHCenter);
        ol->addStretch(1);
        stack->addWidget(over, 0, 0);
        // The tap area wraps the whole box, so a click anywhere on the preview plays the video and
        // the disabled play icon is only a sign.
        auto *tap = new gip::TapArea(box, [this] { playVideo(); });
        tap->setObjectName(QStringLiteral("videoBox"));
        rows.append(tap);
    }
    // A missing picture list is treated like an empty one.
    const QList<QString> pictures = g.photoList.value_or(QList<QString>());
    if (pictures.isEmpty()) {
        rows.append(gip::infoRow(QStringLiteral("商城配图："), QStringLiteral("无")));
    } else {
        rows.append(gip::infoRow(QStringLiteral("商城配图："), QString()));
        for (const QString &name : pictures)
            rows.append(new LoadImage({.path = name, .fit = BoxFit::fitWidth, .style = QStringLiteral("?imageMogr2/format/webp")}));
    }
    return gip::infoCard(gip::infoColumn(rows));
}
