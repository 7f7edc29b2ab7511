/*
 * Lets the user build a bill from the lines of earlier bills. Pages of earlier bills fill
 * dataList; unfolding one replaces its rows with the goods rows fetched for it, and the cards,
 * their steppers and the whole-bill button write into one cart, which placeOrder saves to the
 * bill. Fold state lives in the rows and quantities in the cart, so a handler changes those first
 * and then calls redrawList, while the sums bar follows the cart's changed signal. Handlers that
 * wait for the network or a dialog hold a QPointer to the page and stop if it has gone meanwhile.
 */
#include "pages/bill/cart/bill_rebuy_page.h"

#include "model/bill/bill_groups.h"
#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "model/bill/rebuy_cart_model.h"
#include "model/goods_list_model.h"
#include "network/dio_utils.h"
#include "util/bill_theme.h"
#include "util/date_utils.h"
#include "util/env.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "util/utils.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/number_editor.h"
#include "widgets/editor/super_selector.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/image_viewer.h"
#include "widgets/media/load_image.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QLabel>
#include <QVBoxLayout>

namespace bill_rebuy_page {
namespace {

const QString kLoadingDetail = QStringLiteral("正在加载单据明细...");

// Stock goes in on these types (gift lines aside), so batches are typed rather than chosen.
bool takesStockIn(int typeId) { return QList<int>{1, 5, 8, 10}.contains(typeId); }

// Gives fillBillQty the goods record that the cart needs for a new line. The price level is passed
// in by the caller, and the specs are gathered from the row's details.
BillGoodsData goodsOf(const BillRebuyData &row, std::optional<int> levelId) {
    BillGoodsData g;
    g.id = *row.id;
    g.name = *row.name;
    g.code = *row.code;
    g.photo = *row.photo;
    g.unitId = *row.unitId;
    g.unitName = *row.unitName;
    g.unitType = *row.unitType;
    g.specCount = *row.specCount;
    g.sizeCount = *row.sizeCount;
    g.colorCount = *row.colorCount;
    g.batchState = *row.batchState;
    g.expState = *row.expState;
    g.snState = *row.snState;
    g.expDays = *row.expDays;
    g.warnDays = *row.warnDays;
    g.stockQty = *row.stockQty;
    g.barcode = *row.barcode;
    g.defaultSpecId = *row.defaultSpecId;
    g.defaultSpecName = *row.defaultSpecName;
    g.levelId = levelId;
    // One spec per spec of the details (a spec in several colours once).
    for (const BillRebuyDataDetails &d : *row.details) {
        bool known = false;
        for (const BillGoodsDataSpec &s : g.spec)
            known = known || *s.id == *d.specId;
        if (known)
            continue;
        // The first detail of a spec supplies its values, with the detail's cartPrice as the spec
        // price: two colours of one spec at 10 and 12 give a single spec priced 10.
        BillGoodsDataSpec spec;
        spec.id = *d.specId;
        spec.name = *d.specName;
        spec.price = *d.cartPrice;
        spec.discount = *d.discount;
        spec.unitRate = *d.unitRate;
        g.spec.append(spec);
    }
    return g;
}

// The rows of a reply; none when the call failed.
std::optional<QList<BillRebuyData>> rowsOf(const Fetched<BillRebuyEntity> &reply) {
    // Failure has to stay distinct from an empty reply: expandBillDetail reports a bill without
    // goods only when the call itself succeeded.
    if (!reply.ok() || !reply.data)
        return std::nullopt;
    // A successful reply that carries no list counts as an empty list, not as a failure.
    return reply.data->data.raw().value_or(QList<BillRebuyData>());
}

// Null children are skipped, so a caller may pass an optional widget directly. The box is returned
// without a parent; whoever places it in a layout or wrapper takes it over.
QWidget *hBox(const QList<QWidget *> &children, int spacing = 6) {
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget *c : children)
        if (c)
            l->addWidget(c);
    return w;
}

} // namespace
} // namespace bill_rebuy_page

BillRebuyPage::BillRebuyPage(QString title, BM &bm, QWidget *parent)
    : GroupListPageState<BillRebuyData, int>(parent), title_(std::move(title)), bm_(bm) {
    setObjectName(QStringLiteral("BillRebuyPage"));
    // loadPageData sends the same number as a literal page_size, so the two have to be changed
    // together.
    pageSize = 20;
    // The title bar is built before the first page: its title stands at the start.
    centerTitle = false;
}

BillRebuyPage::~BillRebuyPage() = default;

void BillRebuyPage::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), ThemeColor::scaffoldBackground()); }

// Chooses which earlier bills are listed for the current bill type: type 2 lists bills of type 1
// and type 5 lists bills of type 4. Any other type lists its own kind, so 4 stays 4.
int BillRebuyPage::rebuyTypeId(int typeId) {
    if (typeId == 2)
        return 1;
    if (typeId == 5)
        return 4;
    return typeId;
}

// Creates the cart on first use and connects it once. cart_ is assigned before the connection is
// made, so when the signal makes refreshSums call cart() again, it gets the existing cart instead
// of building a second one.
CartModel &BillRebuyPage::cart() {
    if (!cart_) {
        cart_ = std::make_unique<CartModel>(&bm_);
        QObject::connect(cart_.get(), &CartModel::changed, this, [this] { refreshSums(); });
    }
    return *cart_;
}

// The title text doubles as the mode switch: it selects the whole-bill button's wording and the
// colour of the earlier quantity and price. Rewording or translating the title without changing
// this comparison would turn every page into the return variant.
bool BillRebuyPage::again() const { return title_ == QStringLiteral("补货"); }

// Nothing has to be fetched before the first page. The co_return is still required, because it is
// what makes this function a coroutine that yields the Task.
QCoro::Task<> BillRebuyPage::initialData() {
    centerTitle = false;
    co_return;
}

QCoro::Task<std::optional<QList<BillRebuyData>>> BillRebuyPage::loadPageData(int p) {
    QueryParams query{{QStringLiteral("page"), p},
                      {QStringLiteral("page_size"), 20},
                      {QStringLiteral("type_id"), rebuyTypeId(bm_.typeId)},
                      {QStringLiteral("tp_id"), bm_.tp.id}};
    // Without a filter the parameter is left out altogether, so the request names no goods.
    // setGoodsFilter stores goodsId before it reloads, which is how the new value gets here.
    if (goodsId)
        query.set(QStringLiteral("goods_id"), *goodsId);
    FetchArgs args{.url = QStringLiteral("bill/rebuy/bill"), .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<BillRebuyEntity>(std::move(args));
    // A failed page ends the paging with no rows (after the HTTP layer's toast).
    std::optional<QList<BillRebuyData>> rows = bill_rebuy_page::rowsOf(reply).value_or(QList<BillRebuyData>());
    co_return rows;
}

// Fetches the goods rows of one bill, with the warehouse of the bill being made. Unlike
// loadPageData it passes a failure on as nullopt, so that the caller can leave the bill as it was
// and allow another try.
QCoro::Task<std::optional<QList<BillRebuyData>>> BillRebuyPage::getRebuyGoods(int billId) {
    QueryParams query{{QStringLiteral("id"), billId}, {QStringLiteral("whse_id"), bm_.warehouse.id}};
    FetchArgs args{.url = QStringLiteral("bill/rebuy/goods"), .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<BillRebuyEntity>(std::move(args));
    std::optional<QList<BillRebuyData>> rows = bill_rebuy_page::rowsOf(reply);
    co_return rows;
}

QWidget *BillRebuyPage::title() {
    return textView(title_, TST::title());
}

QList<QWidget *> BillRebuyPage::buildHeaderActions() {
    // The task is dropped on purpose: a QCoro task starts at once and runs on without its Task
    // object, so a button handler needs nothing to hold it.
    auto *pick = new ExIconButton({.icon = 0xE77C, .text = nullptr, .onPressed = [this] { (void)pickGoods(); },
                                   .iconSize = 26, .color = ThemeColor::text(), .tooltip = QStringLiteral("商品列表")});
    pick->setObjectName(QStringLiteral("pickGoods"));
    auto *scan = new ExIconButton({.icon = 0xE645, .text = nullptr,
                                   .onPressed =
                                       [this] {
                                           QPointer<BillRebuyPage> self(this);
                                           // The page comes in as a parameter, not as a capture.
                                           // This lambda object is gone as soon as the call
                                           // returns, and its captures with it, while parameters
                                           // are kept in the coroutine's frame across the waits.
                                           [](QPointer<BillRebuyPage> page) -> QCoro::Task<> {
                                               const QString code = co_await Utils::scan();
                                               if (!page || code.isEmpty())
                                                   co_return;
                                               page->goodsName = code;
                                               const std::optional<int> id = co_await GoodsListModel::getGoodsIdFromBarcode(code);
                                               if (page && id)
                                                   page->setGoodsFilter(id, code);
                                           }(self);
                                       },
                                   .iconSize = 26, .color = ThemeColor::text()});
    scan->setObjectName(QStringLiteral("scanGoods"));
    return {pick, scan};
}

// Wraps the list between the filter chip and the bottom bar. filter_, filterText_ and sums_ exist
// only from here on, which is why setGoodsFilter and refreshSums test for null before they touch
// them.
QWidget *BillRebuyPage::listContainer(QWidget *list) {
    using namespace bill_rebuy_page;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 0, 10, 0);
    column->setSpacing(6);

    filterText_ = textView(QString(), {.fontSize = 13.6, .color = BillColor::filterCaption()});
    auto *close = new ExIconButton({.icon = 0xE6F3, .text = nullptr, .iconSize = 16, .color = BillColor::filterCaption()});
    // Pressing the chip clears the filter and reloads the list; the cross inside has no handler of
    // its own.
    auto *filterTap = new TapBox(hBox({filterText_, close}, 2), {.onPressed = [this] { setGoodsFilter({}, {}); }, .fill = false});
    filter_ = filterTap;
    filter_->setObjectName(QStringLiteral("goodsFilter"));
    filter_->setVisible(false);
    column->addWidget(filter_, 0, Qt::AlignLeft);
    column->addWidget(list, 1);

    // The bottom bar: the cart's sums and "去下单 ".
    const QList<MarkerText> marks{{QStringLiteral("┋"), TST::smallPrimaryBold()}};
    sums_ = new SuperRichText(marks, QString(), {.style = TST::body(), .textAlign = Qt::AlignRight});
    sums_->setObjectName(QStringLiteral("cartSums"));
    order_ = new ExIconButton({.icon = 0xE61A,
                               .text = textView(QStringLiteral("去下单 "), {.fontSize = 13, .fontWeight = 700, .color = TST::onPrimary().color}),
                               .onPressed = [this] { placeOrder(); },
                               .padding = Insets{10, 5, 10, 5},
                               .color = TST::onPrimary().color,
                               .backgroundColor = RGB::deepPrimary,
                               .borderRadius = Radii::all(5)});
    order_->setObjectName(QStringLiteral("placeOrder"));
    auto *bar = new QWidget;
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(0, 8, 0, 10);
    bl->addWidget(sums_, 1);
    bl->addWidget(order_);
    column->addWidget(bar);
    // Must come after sums_ is set, or it would return without writing anything. It also creates
    // the cart if nothing has asked for it yet, so the bar starts with the cart's current sums.
    refreshSums();
    return box;
}

void BillRebuyPage::refreshSums() {
    if (!sums_)
        return;
    const CartModel &c = cart();
    // Each value stands between a pair of markers, which gives it the bold primary style chosen in
    // listContainer while the captions keep the body style. A marker added or lost here would
    // shift the styling of all the text after it.
    sums_->setText(QStringLiteral("下单数量：┋") + roundToQty(c.qty) + QStringLiteral("┋  下单金额：┋") +
                   roundToTotal(c.cartTotal) + QStringLiteral("┋"));
}

// Rebuilds the list from dataList and the cart. The header map is emptied first because
// buildGroupItem fills it again while the headers are built; clearing it afterwards could drop the
// new cards.
void BillRebuyPage::redrawList() {
    headers_.clear();
    listProvider->refresh();
}

// Gives null for a bill whose header has not been built since the map was last cleared.
QWidget *BillRebuyPage::billHeader(int billId) const { return headers_.value(billId); }

// Builds the header card of a bill from one of its rows: the left part folds and unfolds, the
// button on the right fills the cart from the whole bill. The handlers capture the bill id and not
// the row, since unfolding replaces the rows in dataList.
QWidget *BillRebuyPage::buildGroupItem(const BillRebuyData &row) {
    const int billId = *row.billId;
    auto *left = new QWidget;
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(3);
    ll->addWidget(textView(readTimeStr(*row.createTime, QStringLiteral("yyyy-MM-dd HH:mm")), TST::smallPrimaryBold()));
    ll->addWidget(textView(*row.billCode + row.statusText(), TST::caption()));
    auto *qty = textView(QStringLiteral("数量：") + roundToQty(*row.billQty), TST::caption());
    auto *arrow = new ExIconButton({.icon = *row.expand ? 0xE61D : 0xE619, .text = nullptr, .padding = Insets{},
                                    .iconSize = 14, .color = KitColor::secondaryText()});
    ll->addWidget(bill_rebuy_page::hBox({qty, arrow}, 2), 0, Qt::AlignLeft);
    auto *fold = new TapBox(left, {.onPressed = [this, billId] { (void)toggleBill(billId); }, .radius = Radii{}});
    fold->setObjectName(QStringLiteral("billFold"));

    auto *whole = new ExIconButton({.text = textView(again() ? QStringLiteral("整单补货") : QStringLiteral("整单退货"),
                                                     {.fontSize = 12, .color = KitColor::secondaryText()}),
                                    .onPressed = [this, billId] { (void)fillWholeBill(billId); },
                                    .padding = Insets{},
                                    .width = 115,
                                    .height = 30,
                                    .outlineColor = KitColor::secondaryText(),
                                    .borderRadius = Radii::all(15)});
    whole->setObjectName(QStringLiteral("wholeBill"));
    auto *content = new QWidget;
    auto *cl = new QHBoxLayout(content);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(fold, 1);
    cl->addWidget(whole, 0, Qt::AlignVCenter);
    // A folded header is a card by itself and is rounded on all corners. Unfolded, its lower
    // corners are square so that it joins the goods cards below, the last of which carries the
    // bottom radius.
    const double bottom = *row.expand ? 0 : 10;
    auto *card = new DecoratedBox(content, {.decoration = {.color = ThemeColor::listItem(),
                                                           .radius = Radii{10, 10, bottom, bottom}},
                                            .padding = Insets{10, 8, 10, 8},
                                            .margin = Insets{0, 8, 0, 0}});
    card->setObjectName(QStringLiteral("billHeader_%1").arg(billId));
    headers_.insert(billId, card);
    return card;
}

QWidget *BillRebuyPage::buildListItem(const BillRebuyData &row, GroupPosition position) {
    // Folded rows, and rows without a goods id (unset or 0), still have to yield a widget. A
    // zero-height one leaves just the bill's header visible.
    if (!*row.expand || !row.id.isSet() || *row.id == 0) {
        auto *none = new QWidget;
        none->setFixedHeight(0);
        return none;
    }
    using namespace bill_rebuy_page;
    const QString photo = *row.photo;
    auto *image = new LoadImage({.path = photo, .width = 70, .height = 70,
                                 .style = QStringLiteral("?imageMogr2/crop/200x200/gravity/center"), .radius = 5});
    auto *imageTap = new TapBox(image, {.onPressed =
                                            [photo] {
                                                if (photo.isEmpty()) {
                                                    Toast::show(QStringLiteral("商品无图片！"));
                                                    return;
                                                }
                                                ImageViewer::open(ImageUtils::imageUrl(photo, QStringLiteral("?imageMogr2/format/webp")));
                                            },
                                        .radius = Radii::all(5), .fill = false});
    auto *info = new QWidget;
    auto *il = new QVBoxLayout(info);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(3);
    il->addWidget(new SuperRichText({}, *row.code + QStringLiteral(" ") + *row.name,
                                    {.style = TST::detail(), .maxLines = 2, .overflow = TextOverflow::ellipsis}));
    // Only stock below zero changes colour: -3 is drawn in the negative colour, 0 in the ordinary
    // caption style.
    const bool negative = *row.stockQty < 0;
    il->addWidget(new SuperRichText(
        {MarkerText{QStringLiteral("┋"), negative ? TextStyle{.fontSize = 12, .color = BillColor::negativeStock()} : TST::caption()}},
        QStringLiteral("库存：┋") + roundToQty(*row.stockQty) + QStringLiteral("┋"), {.style = TST::caption()}));
    const QColor earlier = again() ? BillColor::rebuy() : BillColor::returnByBill();
    il->addWidget(textView(QStringLiteral("原数量：") + roundToQty(*row.rowQty) + QStringLiteral("  原价格：") + roundToPrice(*row.price),
                           {.fontSize = 11, .color = earlier}));
    const bool spec = row.needsSkuChoice(takesStockIn(bm_.typeId));
    QtyEditorArgs stepper{.width = 130 - 60, .value = cardQty(row), .iconSize = 26, .isSpec = spec,
                          .enableMinus = bm_.typeId == 4};
    const int goodsId = *row.id;
    if (!ENV::isDesktopApp) {
        // The handlers keep their own copy of the goods, because row refers to list data that may
        // be replaced before the user taps. The copy is made through JSON, so it carries just the
        // fields whose keys both types share.
        const BillGoodsData goods = BillGoodsData::fromJson(row.toJson());
        stepper.onSpec = [this, goodsId] { (void)openCartLine(goodsId); };
        stepper.onAdd = [this, goods] {
            cart().addSingleSkuQty(1, goods);
            redrawList();
        };
        stepper.onMinus = [this, goods] {
            cart().addSingleSkuQty(-1, goods);
            redrawList();
        };
        // Typed text sets the quantity outright, whereas the plus and minus handlers change it by
        // one.
        stepper.onInput = [this, goods](const QString &text) {
            cart().updateSingleSkuQty(strToDouble(text), goods);
            redrawList();
        };
    }
    auto *qty = new QtyEditor(std::move(stepper));
    qty->setObjectName(QStringLiteral("cartQty"));
    // The desktop run takes the whole bill ("整单补货" / "整单退货"): the card only shows.
    if (ENV::isDesktopApp) {
        qty->setAttribute(Qt::WA_TransparentForMouseEvents);
        qty->setFocusPolicy(Qt::NoFocus);
    }
    QWidget *infoBox = info;
    if (!ENV::isDesktopApp) {
        auto *tap = new TapBox(info, {.onPressed = [this, goodsId] { (void)openCartLine(goodsId); }, .radius = Radii{}});
        tap->setObjectName(QStringLiteral("cardTap"));
        infoBox = tap;
    }
    auto *content = hBox({imageTap, infoBox, qty}, 8);
    // Index 1 is the info box, which takes the spare width between picture and stepper; reordering
    // the children above means changing this index too.
    static_cast<QHBoxLayout *>(content->layout())->setStretch(1, 1);
    const bool last = position == GroupPosition::BOTTOM || position == GroupPosition::ALL;
    const double bottom = last ? 10 : 0;
    auto *card = new DecoratedBox(content, {.decoration = {.color = ThemeColor::listItem(), .radius = Radii{0, 0, bottom, bottom}},
                                            .padding = Insets{10, 6, 10, 6}});
    card->setObjectName(QStringLiteral("goodsCard"));
    return card;
}

// Finds the number shown in a card's stepper. It is read from the cart on each build, so a cart
// change becomes visible on the cards only after redrawList. Goods with no line in the cart show
// 0.
double BillRebuyPage::cardQty(const BillRebuyData &row) {
    CartModel &c = cart();
    // The line filled from this earlier line, else the goods' line that the
    // card's own steppers and the sheet change.
    if (c.getCartQtyByRowId(*row.rowId) != 0)
        return c.getCartQtyByRowId(*row.rowId);
    // Lines are compared by goods id here, so two earlier bills with the same goods show the same
    // number unless a line was filled from one of those rows.
    for (const auto &line : c.goodsList)
        if (line->id == *row.id)
            return line->qty;
    return 0;
}

QCoro::Task<> BillRebuyPage::openCartLine(int goodsId) {
    QPointer<BillRebuyPage> self(this);
    auto finding = cart().findAddCartGoods(goodsId);
    // The shared pointer keeps the line alive while the sheet is open, even if the cart lets go of
    // it in the meantime.
    const std::shared_ptr<CartGoods> line = co_await finding;
    if (!self || !line)
        co_return;
    auto editing = line->selectSku();
    co_await editing;
    if (!self)
        co_return;
    // A line the sheet left without SKUs is no longer in the cart.
    if (line->skuList.isEmpty())
        cart().goodsList.removeAll(line);
    // The total is taken after an emptied line has been removed, so that line no longer counts.
    cart().refreshTotal();
    redrawList();
}

// ---- Folding, filling, placing

QCoro::Task<QList<BillRebuyData>> BillRebuyPage::expandBillDetail(int billId) {
    QPointer<BillRebuyPage> self(this);
    qsizetype first = -1;
    for (qsizetype i = 0; i < dataList.size(); ++i)
        if (*dataList[i].billId == billId) {
            first = i;
            break;
        }
    QList<BillRebuyData> out;
    if (first < 0)
        co_return out;
    // This reference is good only up to the wait below. The list may change during it, and the
    // removal and insertions afterwards move its elements, so later code goes by index.
    const BillRebuyData &head = dataList[first];
    if (!*head.expand && !head.loadDetail) {
        auto loading = getRebuyGoods(billId);
        const std::optional<QList<BillRebuyData>> goods = co_await loading;
        if (!self)
            co_return out;
        // Nothing came (or the call failed): the header stays, folded, to be tried again.
        if (!goods || goods->isEmpty()) {
            if (goods)
                Toast::show(QStringLiteral("该单据没有商品明细"));
            co_return out;
        }
        // The bill's old rows go out before the fetched ones come in at the same place, which
        // keeps the order of the bills: a bill held in row 3 that brings four goods then fills
        // rows 3 to 6.
        dataList.removeIf([billId](const BillRebuyData &r) { return *r.billId == billId; });
        // The list may have become shorter during the wait. With first at 4 and only two rows
        // left, the goods go in at 2, the end, instead of past it.
        first = std::min(first, dataList.size());
        for (qsizetype i = 0; i < goods->size(); ++i)
            dataList.insert(first + i, goods->at(i));
        // Marking the first row is enough, since the check above looks only at the first row of
        // the bill. The mark is what prevents a second fetch after folding.
        dataList[first].loadDetail = true;
        out = *goods;
        out.first().loadDetail = true;
        co_return out;
    }
    for (BillRebuyData &r : dataList)
        if (*r.billId == billId) {
            r.expand = true;
            out.append(r);
        }
    co_return out;
}

// Folding only clears the flag and keeps the rows, so unfolding again needs no request. Unfolding
// goes through expandBillDetail, with the loading toast shown while it may have to fetch.
QCoro::Task<> BillRebuyPage::toggleBill(int billId) {
    QPointer<BillRebuyPage> self(this);
    bool expanded = false;
    // The first row speaks for the whole bill, as folding and unfolding change all its rows
    // together.
    for (const BillRebuyData &r : dataList)
        if (*r.billId == billId) {
            expanded = *r.expand;
            break;
        }
    if (expanded) {
        for (BillRebuyData &r : dataList)
            if (*r.billId == billId)
                r.expand = false;
        redrawList();
        co_return;
    }
    Toast::show(bill_rebuy_page::kLoadingDetail);
    co_await expandBillDetail(billId);
    if (!self)
        co_return;
    Toast::cancelToast();
    redrawList();
}

// Unfolds the bill first because the goods to fill come from its detail rows. If none arrive, the
// fill has nothing to loop over and adds no lines.
QCoro::Task<> BillRebuyPage::fillWholeBill(int billId) {
    QPointer<BillRebuyPage> self(this);
    Toast::show(bill_rebuy_page::kLoadingDetail);
    QList<BillRebuyData> rows = co_await expandBillDetail(billId);
    if (!self)
        co_return;
    co_await fillBillQty(std::move(rows));
    if (!self)
        co_return;
    Toast::cancelToast();
    redrawList();
}

// Copies the quantities, prices, serial numbers and batches of earlier rows into cart lines tied
// to their row ids. Rows with a negative quantity and details with a non-zero cartState are left
// out and reported at the end. The rows are taken by value, so they stay valid while the dialogs
// are open.
QCoro::Task<> BillRebuyPage::fillBillQty(QList<BillRebuyData> rows) {
    QPointer<BillRebuyPage> self(this);
    QStringList below;
    double gifts = 0;
    CartModel &c = cart();
    for (const BillRebuyData &row : rows) {
        // A negative row is skipped as a whole, before its details are read, so gifts within it
        // are not counted in the gift notice either.
        if (*row.rowQty < 0) {
            below << *row.name;
            continue;
        }
        const BillGoodsData goods = bill_rebuy_page::goodsOf(row, bm_.tp.levelId);
        std::shared_ptr<CartGoods> line = c.findAddCartGoodsByRowId(goods, *row.rowId);
        if (!line)
            continue;
        for (const BillRebuyDataDetails &d : *row.details) {
            if (*d.cartState != 0) {
                gifts += *d.qty;
                continue;
            }
            SkuIds ids{{SkuKey::spec, *d.specId}, {SkuKey::size, *d.sizeId}, {SkuKey::color, *d.colorId}};
            const SkuNames names{{SkuKey::spec, *d.specName}, {SkuKey::size, d.sizeName}, {SkuKey::color, d.colorName}};
            // A SKU is identified by spec, size and colour together. An existing one is reused,
            // and the quantity below is set rather than added, so filling the same bill again does
            // not double it.
            GoodsSku *sku = line->findSku(ids);
            if (!sku)
                sku = line->addSku(ids, names);
            sku->setQty(*d.qty);
            // The difference is worked out after the quantity is set, as it reads that value back:
            // a quantity of 5 against a stockQty of 3 gives 2. The batches below follow the same
            // order.
            sku->diffQty = sku->qty() - sku->stockQty;
            sku->price = *d.price;
            sku->setCartPrice(*d.cartPrice);
            // Serial numbers arrive as one comma-separated text, and empty parts are dropped:
            // "A,,B" gives A and B. Without any text the SKU keeps the list it has.
            if (!d.snList.isEmpty())
                sku->snList = d.snList.split(u',', Qt::SkipEmptyParts);
            for (const BillRebuyDataDetailsBatchs &b : d.batchs) {
                GoodsBatch *batch = sku->findAddBatch(*b.code, *b.prodDate);
                batch->setQty(*b.qty);
                batch->diffQty = batch->qty() - batch->stockQty;
            }
        }
    }
    // Totals are brought up to date before the dialogs, so the sums do not wait for the user to
    // close them, and the cart reference is not used after a wait during which the page may go.
    c.refreshTotal();
    if (!below.isEmpty()) {
        MarkedTipsArgs tips{.text = QStringLiteral("有以下商品数量小于0，无法添加。\n\n┋") + below.join(u'\n') + QStringLiteral("┋"),
                            .fontSize = 13};
        co_await UiService::showMarkedTips(std::move(tips));
        if (!self)
            co_return;
    }
    if (gifts > 0)
        co_await UiService::showTips(QString(), QStringLiteral("提示：有数量为 ") + roundToQty(gifts) + QStringLiteral(" 的赠品未参与。"));
}

// Saves the cart to the bill and leaves the page; an empty cart only brings a message and the page
// stays. Saving comes first because closing can destroy the page, which owns the cart.
void BillRebuyPage::placeOrder() {
    CartModel &c = cart();
    if (c.goodsList.isEmpty()) {
        Toast::show(QStringLiteral("没有选择任何商品"));
        return;
    }
    c.saveToBill();
    // The page can be shown inside a modal route or as an ordinary one, and each has its own way
    // to close.
    if (ModalRoute::of(this))
        ModalRoute::closeOwn(this);
    else
        Routes::inst().back();
}

// The one place that changes the goods filter and reloads: the picker, the scanner and the chip
// all come through here. An empty id removes the filter and hides the chip.
void BillRebuyPage::setGoodsFilter(std::optional<int> id, QString name) {
    goodsId = id;
    goodsName = std::move(name);
    if (filter_) {
        filterText_->setText(QStringLiteral("筛选：") + goodsName);
        filter_->setVisible(goodsId.has_value());
    }
    (void)loadListData(true);
}

QCoro::Task<> BillRebuyPage::pickGoods() {
    QPointer<BillRebuyPage> self(this);
    const QString search = QStringLiteral("‡");
    SuperSelectorArgs args{.pageSize = 20,
                           .storageKey = QStringLiteral("SearchGoods"),
                           .maxRecent = 9,
                           .listUrl = QStringLiteral("base/goods/list"),
                           .itemBuilder = [search](const SuperSelectorArgs::Map &record, const QString &text) -> QWidget * {
                               // A member that is no text (null, a number) shows empty rather than throw.
                               const auto text_ = [&record](const char *key) {
                                   const auto it = record.find(key);
                                   return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                                                : QString();
                               };
                               QString line = text_("code") + QStringLiteral(" ") + text_("name");
                               // Each match is wrapped in markers to highlight it: typing 12 turns
                               // "A12 cup" into "A‡12‡ cup". The test for empty text matters, as
                               // QString::replace with an empty search text would insert markers
                               // around every character.
                               if (!text.isEmpty())
                                   line.replace(text, search + text + search);
                               return new SuperRichText({{search, {.fontSize = 13, .fontWeight = 700, .color = BillColor::negativeStock()}}},
                                                        line, {.style = TST::body(), .maxLines = 2, .overflow = TextOverflow::ellipsis});
                           }};
    auto *selector = new SuperSelector(std::move(args));
    ScaffoldDialogArgs frame{.title = QStringLiteral("商品列表")};
    auto picking = showScaffoldDialog<SuperSelectorArgs::Map>(selector, std::move(frame));
    const std::optional<SuperSelectorArgs::Map> picked = co_await picking;
    if (!self)
        co_return;
    // Closing the dialog without a choice, or choosing a record without an integer id, clears the
    // current filter and reloads the full list.
    if (picked && picked->contains("id") && (*picked)["id"].is_number_integer())
        setGoodsFilter((*picked)["id"].get<int>(), QString::fromStdString(picked->value("name", std::string())));
    else
        setGoodsFilter({}, {});
}
