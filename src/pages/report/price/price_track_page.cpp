/*
 * Shows tracked prices as a goods list, as price records or as an editor, depending on whether a
 * goods, a partner or both are chosen. Card taps and the two choice buttons fill goods_ or tp_ and
 * go through choiceChanged, which reloads the records for the new choice. Both lists page through
 * loadPage, whose Paging state holds the next page, the running request and a generation that
 * marks outdated replies. rebuild and syncList derive the widgets from that state, so the state
 * has to change before they run. Coroutines that touch the page after a wait first check a
 * QPointer to it.
 */
#include "pages/report/price/price_track_page.h"

#include "forms/report/price/price_track_form.h"
#include "json/number_text.h"
#include "model/goods_list_model.h"
#include "model/price_track_model.h"
#include "model/tp_model.h"
#include "pages/base/tp/tp_page_parts.h"
#include "pages/report/price/price_track_edit_page.h"
#include "util/date_utils.h"
#include "util/pub_function.h"
#include "util/state_page/list_page_state.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/list_sheet.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/load_image.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace price_track_page {
namespace {

constexpr int kPtpAscIcon = 59377;
constexpr int kPtpDescIcon = 59378;
constexpr int kPtpPickIcon = 59109;
const char *const kPtpImageStyle = "?imageMogr2/crop/200x200/gravity/center";

// A missing value becomes an empty text, so it can be told apart from a price of 0.
QString ptpNumber(const std::optional<double> &v) { return v ? kelvo::realQText(*v) : QString(); }

// A choice button's content: the icon over the prompt, or the picture beside two lines.
QWidget *ptpChoice(bool chosen, const QColor &ink, const QString &prompt, const TextStyle &promptStyle,
                   const QString &picture, const QString &top, const QString &bottom) {
    auto *box = new QWidget;
    if (!chosen) {
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        col->addStretch(1);
        col->addWidget(new ExIcon(kPtpPickIcon, {.color = ink, .size = 24}), 0, Qt::AlignHCenter);
        auto *t = textView(prompt, promptStyle);
        t->setObjectName(QStringLiteral("choicePrompt"));
        col->addWidget(t, 0, Qt::AlignHCenter);
        col->addStretch(1);
        return box;
    }
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);
    auto *img = new LoadImage({.path = picture, .width = 60, .height = 60, .style = QLatin1String(kPtpImageStyle)});
    img->setFixedSize(60, 60);
    row->addWidget(img, 0, Qt::AlignVCenter);
    // The marks enclose the second line, which ties it to the caption style: a top of "138" and a
    // bottom of "Ann" give "138", a line break, then "┋Ann┋".
    auto *texts = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::caption()}},
                                    top + QStringLiteral("\n┋") + bottom + u'┋',
                                    {.style = TST::body(), .maxLines = 4, .overflow = TextOverflow::ellipsis});
    texts->setObjectName(QStringLiteral("choiceText"));
    // Ignoring the width hint lets a long name be cut to the room beside the picture instead of
    // widening the button.
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(texts, 1);
    return box;
}

// Rounds the outer corners of a block of cards. Of 5 rows, index 0 gets the top corners, index 4
// the bottom ones and the rest none; a single row meets both conditions and gets all four.
Radii ptpCorners(int index, int count) {
    Radii r;
    if (index == 0)
        r.topLeft = r.topRight = 9;
    if (index == count - 1)
        r.bottomLeft = r.bottomRight = 9;
    return r;
}

QWidget *ptpSortLine(const PriceTrackForm::SortOption &o, bool current, bool ascending) {
    auto *left = new QWidget;
    auto *col = new QVBoxLayout(left);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    TextStyle title = TST::body();
    if (current)
        title.color = KitColor::positive();
    col->addWidget(textView(o.title, title));
    col->addWidget(textView(o.tips, TST::caption()));
    // A line that is not current shows the descending icon in a muted colour, which matches
    // loadListData: choosing another key starts it descending.
    const QColor mark = current ? KitColor::positive() : KitColor::inputDivider();
    TextStyle again = TST::detail();
    again.color = KitColor::positive();
    auto *flip = new ExIconButton(
        {.icon = current && ascending ? kPtpAscIcon : kPtpDescIcon,
         .text = current ? std::optional<QWidget *>(textView(QStringLiteral("再次点击切换升降序"), again))
                         : std::optional<QWidget *>(nullptr),
         .infoStyle = ButtonInfoStyle::RTI,
         .iconSize = 16,
         .color = mark});
    // The icon button is here for its looks. Letting mouse events through hands a click on it to
    // the line beneath, so the whole line reacts as one.
    flip->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *line = new FlexList({left, flip}, FlexListArgs{.axis = FlexAxis::row,
                                                         .mainAlignment = MainAxisAlignment::spaceBetween,
                                                         .padding = Insets::symmetric(15, 0),
                                                         .height = 70,
                                                         .flexes = {1, 0}});
    line->setObjectName(QStringLiteral("sortLine"));
    return line;
}

} // namespace
} // namespace price_track_page

using namespace price_track_page;

PriceTrackPage::PriceTrackPage(std::optional<int> goodsId, std::optional<int> tpId, QWidget *parent)
    : QWidget(parent), initGoodsId_(goodsId), initTpId_(tpId) {
    setObjectName(QStringLiteral("PriceTrackPage"));
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    // Queues the set-up so that it also happens for a page that is not shown. showEvent may get
    // there first, and setUp ignores the second call. With this as the context, the timer does
    // nothing once the page is gone.
    QTimer::singleShot(0, this, [this] { setUp(); });
}

void PriceTrackPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    setUp();
}

PriceTrackEditPage *PriceTrackPage::editor() const { return editor_.data(); }

// The mode is worked out from the two choices on each call and stored nowhere, so assigning goods_
// or tp_ switches it at once. Code that assigns them has to refresh the widgets afterwards, as
// choiceChanged does.
PriceTrackPage::Mode PriceTrackPage::mode() const {
    if (goods_ && tp_)
        return Mode::editor;
    if (goods_ || tp_)
        return Mode::records;
    return Mode::goodsList;
}

bool PriceTrackPage::isLoading() const {
    // Until started_ is set, neither Paging is marked as loading although the picker or the first
    // lookups may be running, so that stretch is reported as loading too.
    return !started_ || (mode() == Mode::goodsList ? goodsPaging_.loading : recordPaging_.loading);
}

void PriceTrackPage::setUp() {
    if (setUp_)
        return;
    // Set before anything is built, so a second call cannot install another layout or start the
    // first load again.
    setUp_ = true;
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    actionSlot_ = new QWidget;
    auto *al = new QHBoxLayout(actionSlot_);
    al->setContentsMargins(0, 0, 10, 0);
    root->addWidget(buildListTitleBar(textView(QStringLiteral("价格跟踪"), TST::contentBold()), true, {actionSlot_}));
    choices_ = new QWidget;
    choices_->setFixedHeight(100);
    auto *cl = new QHBoxLayout(choices_);
    cl->setContentsMargins(10, 10, 10, 10);
    cl->setSpacing(10);
    root->addWidget(choices_);
    auto *bodyBox = new QWidget;
    body_ = new QVBoxLayout(bodyBox);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    list_ = new LazyList([this](int i) { return buildCard(i); }, {.padding = Insets{10, 0, 10, 10}});
    list_->setObjectName(QStringLiteral("trackList"));
    footer_ = new ListFooter(ListFooterArgs{});
    list_->setFooter(footer_);
    body_->addWidget(list_, 1);
    emptyText_ = textView(QString(), TST::hint());
    emptyText_->setObjectName(QStringLiteral("emptyText"));
    body_->addWidget(emptyText_, 1, Qt::AlignCenter);
    root->addWidget(bodyBox, 1);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { listenScroll(); });
    // Needs the widgets above to exist: syncList uses list_, footer_ and emptyText_ without
    // checking them for null.
    rebuild();
    // A QCoro task starts running at the call and goes on after its handle is dropped, so leaving
    // setUp does not cancel the load.
    auto starting = loadInitData();
    Q_UNUSED(starting);
}

QCoro::Task<> PriceTrackPage::loadInitData() {
    // The page can be deleted while a request or the picker is open. The coroutine then resumes
    // with a dangling this, so self is tested after a wait before any member is used.
    QPointer<PriceTrackPage> self(this);
    if (!initGoodsId_) {
        auto picking = price_track_form::pickRecord(QStringLiteral("商品列表"), QStringLiteral("SearchGoods"),
                                                    QStringLiteral("base/goods/list"), "code");
        const std::optional<nlohmann::ordered_json> picked = co_await picking;
        if (!self)
            co_return;
        std::optional<int> pickedId;
        // Accepts the picked record only when its id is present and an integer; anything else
        // counts as nothing picked and closes the page below.
        if (picked)
            if (const auto it = picked->find("id"); it != picked->end() && it->is_number_integer())
                pickedId = it->get<int>();
        // Dismissing the picker opens nothing.
        if (!pickedId) {
            ModalRoute::closeOwn(this);
            co_return;
        }
        initGoodsId_ = pickedId;
    }
    auto fetchingGoods = GoodsListModel::getGoodsInfo(*initGoodsId_);
    std::optional<GoodsInfoData> goods = co_await fetchingGoods;
    if (!self)
        co_return;
    // The lookup may yield nothing, which leaves goods_ empty. The mode then depends on the
    // partner alone: records if one was found, otherwise the goods list.
    goods_ = std::move(goods);
    if (initTpId_) {
        auto fetchingTp = TpModel::loadTp(*initTpId_);
        std::optional<TpData> tp = co_await fetchingTp;
        if (!self)
            co_return;
        tp_ = std::move(tp);
    }
    // Has to come before the rebuild and the load: until it is set, syncList shows no empty text
    // and listenScroll asks for no page.
    started_ = true;
    rebuild();
    if (mode() == Mode::goodsList)
        co_await loadListData(true);
    else
        co_await loadDetailData(true);
}

// Loads one page into the list that the two member pointers name, with at most one request running
// per Paging. While one runs, a plain call is dropped and a refresh is noted for later. Otherwise
// a refresh starts again at page 1, and a plain call appends the next page unless the list has
// ended.
template <class T>
QCoro::Task<> PriceTrackPage::loadPage(Paging PriceTrackPage::*paging, QList<T> PriceTrackPage::*rows, bool refresh,
                                       std::function<QCoro::Task<QList<T>>(int page)> fetch,
                                       std::function<void()> onRefresh) {
    Paging &p = this->*paging;
    if (p.loading) {
        if (refresh) {
            // The held reply is of the older query: dropped, this one follows it.
            ++p.generation;
            p.reloadAsked = true;
        }
        // The fetch of this call is dropped with it. The running call repeats with its own fetch,
        // which still gets the newest query because the fetch functions read the page's state when
        // called.
        co_return;
    }
    if (p.noMore && !refresh)
        co_return;
    // The old rows go before the request is sent, not when the reply comes, so rows of the former
    // query are not left beside the new choice.
    if (refresh) {
        (this->*rows).clear();
        p.page = 1;
        p.noMore = false;
        list_->reset(0);
        if (onRefresh)
            onRefresh();
    }
    p.loading = true;
    // Remembers which query this request belongs to. With generation 4 kept here, a refresh during
    // the wait raises the member to 5, and the reply is recognised as outdated below.
    const quint64 gen = p.generation;
    syncList();
    QPointer<PriceTrackPage> self(this);
    auto loading = fetch(p.page);
    const QList<T> got = co_await loading;
    if (!self)
        co_return;
    Paging &q = this->*paging;
    // Cleared before the generation is compared, because the repeated loadPage call would
    // otherwise take this finished request for a running one and return without loading.
    q.loading = false;
    if (gen != q.generation) {
        // An outdated reply is thrown away either way. It leads to a new request if a refresh was
        // asked for meanwhile; after choiceChanged has merely raised the goods generation, nothing
        // follows.
        if (q.reloadAsked) {
            q.reloadAsked = false;
            co_await loadPage<T>(paging, rows, true, std::move(fetch), std::move(onRefresh));
        }
        co_return;
    }
    (this->*rows).append(got);
    // Counts up after a reply is accepted, so page names the next one to ask for. A dropped reply
    // leaves it alone.
    ++q.page;
    // A page that is not full is taken as the last. If the total is exactly twice kPageSize, the
    // second page is still full, so a third request returns no rows and ends the list.
    q.noMore = got.size() < kPageSize;
    // Runs after loading is cleared, since rebuild creates the editor only when no record request
    // is running.
    rebuild();
}

QCoro::Task<> PriceTrackPage::loadDetailData(bool refresh) {
    QPointer<PriceTrackPage> self(this);
    // The query is read when each page is asked for: a reload asks for the newest choice.
    auto fetch = [self](int page) -> QCoro::Task<QList<PriceTrackDetailData>> {
        if (!self)
            co_return QList<PriceTrackDetailData>();
        // The filters are copied into this coroutine before the wait, so nothing of the page is
        // read once the request is out. A side that is not chosen goes along as empty.
        const std::optional<TpData> tp = self->tp_;
        const std::optional<int> goodsId = self->goods_ ? self->goods_->id : std::nullopt;
        auto loading = PriceTrackModel::loadDetailData(goodsId, page, kPageSize, tp);
        co_return co_await loading;
    };
    // Run by loadPage on a refresh. rebuild keeps an editor that exists, so without this step the
    // old one would stay on screen with the prices of the former choice.
    auto dropEditor = [self] {
        if (self && self->editor_) {
            self->editor_->deleteLater();
            self->editor_ = nullptr;
        }
    };
    co_await loadPage<PriceTrackDetailData>(&PriceTrackPage::recordPaging_, &PriceTrackPage::records_, refresh,
                                            std::move(fetch), std::move(dropEditor));
}

QCoro::Task<> PriceTrackPage::loadListData(bool refresh, std::optional<int> sortIndex) {
    if (sortIndex) {
        // Choosing the current key again flips its direction, while another key starts descending.
        // From key 0 descending, choosing 0 gives 0 ascending, and choosing 1 after that gives 1
        // descending. The comparison needs the old sortIndex_, so it comes before the assignment.
        ascending_ = *sortIndex == sortIndex_ ? !ascending_ : false;
        sortIndex_ = *sortIndex;
        // Updates the sort button right away; the rebuild in loadPage comes only with the reply.
        rebuildTitleAction();
    }
    QPointer<PriceTrackPage> self(this);
    auto fetch = [self](int page) -> QCoro::Task<QList<PriceTrackListData>> {
        if (!self)
            co_return QList<PriceTrackListData>();
        const QString key = PriceTrackForm::sortOptions().value(self->sortIndex_).key;
        auto loading = PriceTrackModel::loadListData(page, kPageSize, self->ascending_, key);
        co_return co_await loading;
    };
    co_await loadPage<PriceTrackListData>(&PriceTrackPage::goodsPaging_, &PriceTrackPage::goodsRows_, refresh,
                                          std::move(fetch), {});
}

void PriceTrackPage::choiceChanged() {
    // A goods page still on its way belongs to the mode left.
    if (goodsPaging_.loading)
        ++goodsPaging_.generation;
    rebuild();
    // If no record request is running, this call gets as far as clearing records_ and dropping the
    // editor before it returns. That also removes an editor which the rebuild above made from the
    // older rows.
    auto loading = loadDetailData(true);
    Q_UNUSED(loading);
}

void PriceTrackPage::rebuild() {
    rebuildTitleAction();
    rebuildChoices();
    const Mode m = mode();
    // The editor is built from the first record, so it waits until there is one and the request
    // has finished. With no records, syncList shows a text in its place.
    if (m == Mode::editor && !records_.isEmpty() && !recordPaging_.loading) {
        if (!editor_) {
            editor_ = new PriceTrackEditPage(records_.first(), *tp_, goods_->id.value_or(0));
            editor_->setObjectName(QStringLiteral("trackEditor"));
            // The editor was made without a parent; inserting it into the layout puts it under the
            // body widget, which then owns it.
            body_->insertWidget(0, editor_, 1);
        }
    } else if (editor_ && m != Mode::editor) {
        editor_->deleteLater();
        editor_ = nullptr;
    }
    syncList();
}

void PriceTrackPage::syncList() {
    const Mode m = mode();
    const bool editorShown = m == Mode::editor && editor_;
    const int count = m == Mode::goodsList ? int(goodsRows_.size()) : int(records_.size());
    const Paging &p = m == Mode::goodsList ? goodsPaging_ : recordPaging_;
    QString empty;
    // Being empty is reported only after a finished load. The records mode has no text of its own
    // and simply shows an empty list.
    if (started_ && !p.loading && count == 0) {
        if (m == Mode::goodsList)
            empty = QStringLiteral("没有价格跟踪数据...");
        else if (m == Mode::editor)
            empty = QStringLiteral("没有交易记录");
    }
    // The cast is not checked at run time, so emptyText_ has to remain a SuperRichText.
    static_cast<SuperRichText *>(emptyText_)->setText(empty);
    emptyText_->setVisible(!empty.isEmpty());
    // The list gives way to the editor or to the editor's empty text. While the editor's records
    // are still loading it stays visible with no rows.
    list_->setVisible(!editorShown && !(m == Mode::editor && !empty.isEmpty()));
    if (editor_)
        editor_->setVisible(editorShown);
    footer_->setState(p.noMore, p.loading || !started_ || !p.noMore, count);
    footer_->setVisible(m != Mode::editor);
    list_->setRowCount(m == Mode::editor ? 0 : count);
    // A list without a scroll range sends no scroll signal, so nothing else would ask for page 2.
    // Each accepted reply comes back here through rebuild, which repeats until the view is filled
    // or the list ends. The zero timer puts the height check after the current work.
    if (started_ && !p.loading && !p.noMore && m != Mode::editor) {
        // A page too short to scroll asks for the next.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && list_->contentHeight() <= list_->viewport()->height())
                listenScroll();
        });
    }
}

void PriceTrackPage::rebuildTitleAction() {
    if (!actionSlot_)
        return;
    if (sort_) {
        // deleteLater waits for the event loop, so the old button is taken out of the layout now
        // and does not share the slot with its successor.
        actionSlot_->layout()->removeWidget(sort_);
        sort_->deleteLater();
        sort_ = nullptr;
    }
    // The order applies to the goods list alone, so the slot stays empty in the other modes.
    if (mode() != Mode::goodsList)
        return;
    QPointer<PriceTrackPage> self(this);
    sort_ = new ExIconButton({.icon = ascending_ ? kPtpAscIcon : kPtpDescIcon,
                              .text = textView(PriceTrackForm::sortOptions().value(sortIndex_).title +
                                                   QStringLiteral("排序"),
                                               TST::body()),
                              .onPressed = [self] {
                                  if (self) {
                                      auto sorting = self->openSort();
                                      Q_UNUSED(sorting);
                                  }
                              },
                              .infoStyle = ButtonInfoStyle::RTI,
                              .iconSize = 16,
                              .color = ThemeColor::text()});
    sort_->setObjectName(QStringLiteral("sortButton"));
    actionSlot_->layout()->addWidget(sort_);
}

void PriceTrackPage::rebuildChoices() {
    if (!choices_)
        return;
    auto *l = choices_->layout();
    // takeAt hands the layout item over to the caller, and deleting the item does not delete its
    // widget. Both have to be released here.
    while (QLayoutItem *item = l->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    QPointer<PriceTrackPage> self(this);
    TextStyle goodsPrompt = TST::detail();
    goodsPrompt.color = KitColor::positive();
    tpButton_ = new TapBox(ptpChoice(tp_.has_value(), RGB::primary, QStringLiteral("按往来单位搜索价格"),
                                     TST::miniPrimary(), tp_ ? tp_->img.value_or(QString()) : QString(),
                                     tp_ ? tp_->tel.value_or(QString()) : QString(),
                                     tp_ ? tp_->name.value_or(QString()) : QString()),
                           {.onPressed = [self] {
                                if (self) {
                                    auto picking = self->goSelectTp();
                                    Q_UNUSED(picking);
                                }
                            },
                            .color = ThemeColor::card(),
                            .radius = Radii::all(9)});
    tpButton_->setObjectName(QStringLiteral("tpButton"));
    goodsButton_ = new TapBox(ptpChoice(goods_.has_value(), KitColor::positive(), QStringLiteral("按货品搜索价格"),
                                        goodsPrompt, goods_ ? goods_->photo : QString(),
                                        goods_ ? goods_->code.value_or(QString()) : QString(),
                                        goods_ ? goods_->name.value_or(QString()) : QString()),
                              {.onPressed = [self] {
                                   if (self) {
                                       auto picking = self->goSelectGoods();
                                       Q_UNUSED(picking);
                                   }
                               },
                               .color = ThemeColor::card(),
                               .radius = Radii::all(9)});
    goodsButton_->setObjectName(QStringLiteral("goodsButton"));
    // With their width hints ignored and equal stretch, the two buttons share the row in halves
    // whatever texts they hold.
    tpButton_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    goodsButton_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    static_cast<QHBoxLayout *>(l)->addWidget(tpButton_, 1);
    static_cast<QHBoxLayout *>(l)->addWidget(goodsButton_, 1);
}

QList<QWidget *> PriceTrackPage::cards() const {
    QList<QWidget *> out;
    for (auto *c : list_->findChildren<TapBox *>(QStringLiteral("trackCard")))
        if (!c->isHidden())
            out << c;
    // findChildren does not promise row order, so the cards are sorted by the "row" property that
    // buildCard sets.
    std::sort(out.begin(), out.end(), [](QWidget *a, QWidget *b) { return a->property("row").toInt() < b->property("row").toInt(); });
    return out;
}

QWidget *PriceTrackPage::buildCard(int index) {
    QWidget *card = mode() == Mode::goodsList ? goodsCard(index) : recordCard(index);
    if (card)
        card->setProperty("row", index);
    return card;
}

QWidget *PriceTrackPage::goodsCard(int index) {
    if (index < 0 || index >= goodsRows_.size())
        return nullptr;
    // The tap handler keeps its own copy of the row, because a refresh clears goodsRows_ and would
    // leave a reference dangling.
    const PriceTrackListData row = goodsRows_[index];
    auto *name = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::body()}},
                                   row.goodsCode.value_or(QString()) + QStringLiteral("\n┋") +
                                       row.goodsName.value_or(QString()) + u'┋',
                                   {.style = TST::caption(), .maxLines = 3, .overflow = TextOverflow::ellipsis});
    name->setObjectName(QStringLiteral("goodsName"));
    const auto figure = [](const QString &value, const QString &label) {
        auto *t = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::bodyBold()}},
                                    u'┋' + value + QStringLiteral("┋\n") + label,
                                    {.style = TST::caption(), .textAlign = Qt::AlignCenter});
        t->setObjectName(QStringLiteral("priceFigure"));
        return t;
    };
    auto *content = new FlexList({name, figure(ptpNumber(row.purPrice), QStringLiteral("最近进价")),
                                  figure(ptpNumber(row.salePrice), QStringLiteral("最近售价"))},
                                 {.padding = Insets::all(10), .flexes = {7, 3, 3}});
    QPointer<PriceTrackPage> self(this);
    auto *tap = new TapBox(content, {.onPressed =
                                         [self, row] {
                                             if (self)
                                                 self->chooseGoodsRow(row);
                                         },
                                     .color = ThemeColor::card(),
                                     .radius = ptpCorners(index, int(goodsRows_.size()))});
    tap->setObjectName(QStringLiteral("trackCard"));
    return tap;
}

QWidget *PriceTrackPage::recordCard(int index) {
    if (index < 0 || index >= records_.size())
        return nullptr;
    const PriceTrackDetailData record = records_[index];
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(4);
    auto *top = new QHBoxLayout;
    // The title names the side that is not chosen yet: the goods when a partner is set, otherwise
    // the partner. The chosen side already stands on its button.
    auto *title = new SuperRichText({}, tp_ ? record.goodsName.value_or(QString()) : record.tpName.value_or(QString()),
                                    {.style = TST::body(), .maxLines = 1, .overflow = TextOverflow::ellipsis});
    title->setObjectName(QStringLiteral("recordTitle"));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(title, 1);
    const std::optional<QDateTime> at = readTime(record.updateTime);
    top->addWidget(textView(at ? TimeUtils::pastFormat(*at) : QString(), TST::note()));
    col->addLayout(top);
    col->addSpacing(10);
    // The heading and the spec rows go through this one helper, so their three columns get the
    // same shares and line up.
    const auto line = [](QWidget *a, QWidget *b, QWidget *c) {
        return new FlexList({a, b, c}, {.flexes = {1, 1, 1}, .alignments = {0, 1, 2}});
    };
    auto *level = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::tinyPrimary()}},
                                    QStringLiteral("最近┋") + record.levelName.value_or(QString()) + u'┋',
                                    {.style = TST::caption(), .textAlign = Qt::AlignCenter});
    col->addWidget(line(textView(QStringLiteral("规格"), TST::caption()), level,
                        textView(QStringLiteral("最近折扣"), TST::caption())));
    for (const PriceTrackDetailDataDetail &d : record.detail) {
        auto *price = textView(ptpNumber(d.price), TST::detail());
        price->setObjectName(QStringLiteral("specPrice"));
        col->addWidget(line(textView(d.specName.value_or(QString()), TST::note()), price,
                            textView(ptpNumber(d.discount), TST::detail())));
    }
    QPointer<PriceTrackPage> self(this);
    auto *tap = new TapBox(box, {.onPressed =
                                     [self, record] {
                                         if (self)
                                             self->chooseRecord(record);
                                     },
                                 .color = ThemeColor::card(),
                                 .radius = ptpCorners(index, int(records_.size()))});
    tap->setObjectName(QStringLiteral("trackCard"));
    return tap;
}

// Builds the goods from the row without another request. The id serves the record query and the
// editor; name, code and photo serve the choice button. Other fields keep their defaults.
void PriceTrackPage::chooseGoodsRow(const PriceTrackListData &row) {
    GoodsInfoData g;
    g.id = row.goodsId;
    g.name = row.goodsName.value_or(QString());
    g.code = row.goodsCode.value_or(QString());
    g.photo = row.goodsPhoto.value_or(QString());
    goods_ = g;
    choiceChanged();
}

void PriceTrackPage::chooseRecord(const PriceTrackDetailData &record) {
    // In the records mode exactly one side is set, so filling the other from the record completes
    // the pair and leads to the editor.
    if (goods_) {
        TpData tp;
        tp.id = record.tpId;
        tp.name = record.tpName;
        tp.tel = record.tpTel;
        tp.type = record.tpType;
        tp.img = record.tpImg;
        tp_ = tp;
    } else {
        GoodsInfoData g;
        g.id = record.goodsId;
        g.name = record.goodsName;
        g.code = record.goodsCode;
        g.photo = record.goodsPhoto.value_or(QString());
        goods_ = g;
    }
    choiceChanged();
}

QCoro::Task<> PriceTrackPage::goSelectTp() {
    QPointer<PriceTrackPage> self(this);
    auto picking = price_track_form::pickRecord(QStringLiteral("往来单位"), QStringLiteral("SearchTp"),
                                                QStringLiteral("base/tp/list"), "tel");
    const std::optional<nlohmann::ordered_json> picked = co_await picking;
    if (!self || !picked)
        co_return;
    // Replaces a partner chosen earlier and leaves the goods alone. With a goods set, this leads
    // to the editor, otherwise to the partner's records. Dismissing the picker changes nothing.
    tp_ = TpData::fromJson(*picked);
    choiceChanged();
}

QCoro::Task<> PriceTrackPage::goSelectGoods() {
    QPointer<PriceTrackPage> self(this);
    auto picking = price_track_form::pickRecord(QStringLiteral("商品列表"), QStringLiteral("SearchGoods"),
                                                QStringLiteral("base/goods/list"), "code");
    const std::optional<nlohmann::ordered_json> picked = co_await picking;
    if (!self || !picked)
        co_return;
    goods_ = GoodsInfoData::fromJson(*picked);
    choiceChanged();
}

QCoro::Task<> PriceTrackPage::openSort() {
    QPointer<PriceTrackPage> self(this);
    // The sheet's lines are built from these copies, so the builder does not need the page to be
    // alive.
    const int current = sortIndex_;
    const bool ascending = ascending_;
    // Places the sheet 16 below the sort button's lower edge, measured in the window: a button at
    // y 10 with a height of 30 gives 10 + 30 + 16 = 56.
    const double offset = sort_ ? sort_->mapTo(window(), QPoint(0, sort_->height())).y() + 16 : 0;
    ListSheetArgs sheet{.backColor = ThemeColor::secondaryHeader(),
                        .builder = [current, ascending](int i) {
                            return ptpSortLine(PriceTrackForm::sortOptions()[i], i == current, ascending);
                        },
                        .itemCount = int(PriceTrackForm::sortOptions().size()),
                        .offsetHeight = offset,
                        .padding = Insets{},
                        .position = SheetPosition::top};
    auto choosing = showListSheet(std::move(sheet));
    const std::optional<int> chosen = co_await choosing;
    // The mode may have changed while the sheet was open. A sort choice has no meaning outside the
    // goods list and is then dropped.
    if (!self || !chosen || mode() != Mode::goodsList)
        co_return;
    co_await loadListData(true, *chosen);
}

void PriceTrackPage::listenScroll() {
    if (!started_)
        return;
    QScrollBar *bar = list_->verticalScrollBar();
    // Goes on only at the very bottom. A list too short to scroll has value and maximum equal and
    // passes as well, which the timer in syncList relies on.
    if (bar->value() < bar->maximum())
        return;
    const Mode m = mode();
    // The editor mode matches neither branch, so no further records are fetched behind the editor.
    if (m == Mode::goodsList && !goodsPaging_.loading && !goodsPaging_.noMore) {
        auto loading = loadListData(false);
        Q_UNUSED(loading);
    } else if (m == Mode::records && !recordPaging_.loading && !recordPaging_.noMore) {
        auto loading = loadDetailData(false);
        Q_UNUSED(loading);
    }
}
