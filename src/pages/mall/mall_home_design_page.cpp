/*
 * Lists the blocks of the mall's home page as previews with a menu to hide, show, move, delete or
 * edit them, and adds new blocks. Records arrive by page through loadPageData(); buildItem() wraps
 * each row view in a RowHolder, and rows_ caches the views under a key made from the record. On a
 * reload clearRows() parks the placed holders in spare_, buildItem() takes back those whose key is
 * unchanged, and dropSpares() deletes the rest. Status choices show at once and are undone if the
 * server refuses; saved edits and additions end in a reload.
 */
#include "pages/mall/mall_home_design_page.h"

#include "entity/mall/mall_limit_entity.h"
#include "entity/mall/mall_reach_entity.h"
#include "entity/mall/mall_special_entity.h"
#include "forms/base/goods/goods_list_form.h"
#include "model/common_model.h"
#include "model/mall_model.h"
#include "pages/mall/mall_shop_info_page.h"
#include "pages/mall/view/album_view_page.h"
#include "pages/mall/view/category_view_page.h"
#include "pages/mall/view/coupon_view_page.h"
#include "pages/mall/view/promote_view_page.h"
#include "pages/mall/view/swiper_view_page.h"
#include "pages/mall/widgets/mall_previews.h"
#include "util/firm.h"
#include "util/state_page/frame_parts.h"
#include "util/tencent_cos.h"
#include "util/mall_theme.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_grid.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/form_routes.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace mall_home_design_page {
namespace {

constexpr int kMenuIcon = 58928;
constexpr int kRefreshIcon = 59212;
constexpr int kShareIcon = 59301;

QColor orange() { return MallColor::hint(); }

// The record of a block's settings; an unreadable map gives the empty record.
template <class T>
T readWidget(const Json &widget) {
    try {
        if (widget.is_object())
            return T::fromJson(widget);
    } catch (...) {
    }
    return T{};
}

// The key for rows_ and spare_ is a JSON dump of id, type, status, grid size and settings, so a
// change in one of them gives a new key and with it a new row view. Unset fields are dumped as
// null, which keeps an unset status apart from status 0.
QString keyOf(const MallHomeData &b) {
    const Json k{{"id", b.id ? Json(*b.id) : Json()}, {"type", b.typeId ? Json(*b.typeId) : Json()},
                 {"status", b.status ? Json(*b.status) : Json()}, {"cols", b.goodsCols ? Json(*b.goodsCols) : Json()},
                 {"rows", b.goodsRows ? Json(*b.goodsRows) : Json()}, {"widget", b.widget}};
    return QString::fromStdString(k.dump());
}

// On a const Json, operator[] must not be used with a missing key, so contains() comes first. A
// missing key, a null or a value that is no string gives an empty text.
QString textAt(const Json &w, const char *key) {
    return w.is_object() && w.contains(key) && w[key].is_string() ? QString::fromStdString(w[key].get<std::string>())
                                                                  : QString();
}

// A box with a dashed grey border and a centred text.
class DashedBox : public QWidget {
public:
    explicit DashedBox(const QString &text) : text_(text) { setFixedHeight(40); }
    QSize sizeHint() const override { return {200, 40}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(ThemeColor::hint(), 1, Qt::DashLine);
        p.setPen(pen);
        // Moved half a pixel inwards, so the 1-pixel pen stays inside the widget instead of being
        // cut in half at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QFont f = font();
        // Turns 13 pixels into points at 96 dpi: 13 * 72 / 96 = 9.75.
        f.setPointSizeF(13 * 72.0 / 96);
        p.setFont(f);
        p.setPen(ThemeColor::hint());
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// The list's view of a row. A row view shared by record (`keep`) outlives its
// holder: it is kept aside for the next build of the same record.
class RowHolder : public QWidget {
public:
    // stash_ doubles as the `keep` flag: it stays null for a row that is not shared, and the
    // destructor then leaves that row to be deleted with its holder.
    RowHolder(QWidget *stash, QString key, bool keep) : key_(std::move(key)), stash_(keep ? stash : nullptr) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
    }
    ~RowHolder() override {
        if (!stash_)
            return;
        // This runs before QWidget's own destructor deletes the children, so a row moved to the
        // stash here survives. Only the direct child changes parent; its inner widgets go with it.
        for (auto *row : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            row->hide();
            row->setParent(stash_);
        }
    }
    const QString &key() const { return key_; }
    // Also false once the stash itself is gone, as can happen while the page is being destroyed;
    // the row then has nowhere to wait.
    bool keeps() const { return stash_; }

private:
    QString key_;
    // A QPointer, since the stash may be deleted before the holder and the destructor must notice
    // that.
    QPointer<QWidget> stash_;
};

// Where holders wait during a reload: inside the list, out of its bounds, so
// nothing of them shows or takes a press, and no deep tree changes parent.
constexpr int kAway = -1000000;

} // namespace
} // namespace mall_home_design_page

using namespace mall_home_design_page;

// ---- TitleSwitchWidget

const QStringList &TitleSwitchWidget::menuTexts() {
    // A text's position is the code that choose() receives: 0 hide, 1 show, 2 delete, 3 to the
    // top, 4 to the end, 5 edit. choose(), setStatus() and updateWidgetShow() test these numbers,
    // so the texts cannot be reordered alone.
    static const QStringList texts{QStringLiteral("隐藏"), QStringLiteral("显示"), QStringLiteral("删除"),
                                   QStringLiteral("置顶"), QStringLiteral("置尾"), QStringLiteral("修改")};
    return texts;
}

TitleSwitchWidget::TitleSwitchWidget(QWidget *title, int status, QWidget *preview, std::function<void()> onEdit,
                                     std::function<void(int)> onStatus, QWidget *parent)
    : QWidget(parent), status_(status), onEdit_(std::move(onEdit)), onStatus_(std::move(onStatus)) {
    setObjectName(QStringLiteral("titleSwitch"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(10, 0, 10, 10);
    col->setSpacing(0);
    bar_ = new QWidget;
    bar_->setObjectName(QStringLiteral("titleBar"));
    bar_->setFixedHeight(40);
    auto *h = new QHBoxLayout(bar_);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(title, 1, Qt::AlignVCenter);
    const QPointer<TitleSwitchWidget> self(this);
    menu_ = new MenuButton({.icon = kMenuIcon,
                            .texts = menuTexts(),
                            .onSelected = [self](int code) {
                                if (self)
                                    self->choose(code);
                            },
                            .showSelected = false,
                            .menuTextStyle = TextStyle{.fontSize = 13, .color = Qt::white},
                            .menuColor = MallColor::menuPanel(),
                            .menuRadius = 10});
    menu_->setObjectName(QStringLiteral("rowMenu"));
    h->addWidget(menu_, 0, Qt::AlignVCenter);
    col->addWidget(bar_);
    if (preview) {
        // The preview is wrapped in a TapBox only if there is something to edit; otherwise it goes
        // into the row as it is. Either way preview_ is the widget that setStatus() shows or
        // hides.
        preview_ = onEdit_ ? new TapBox(preview, {.onPressed = [self] {
                                                      if (self && self->onEdit_)
                                                          self->onEdit_();
                                                  },
                                                  .radius = Radii{},
                                                  .shade = false})
                           : preview;
        preview_->setObjectName(QStringLiteral("rowPreview"));
        col->addWidget(preview_);
    }
    // Comes last, as setStatus() uses bar_, preview_ and the layout made above.
    setStatus(status);
}

// Changes only the look and calls neither callback, so the page can use it to undo a choice.
// Status 0 leaves just the title bar, 1 shows bar and preview, and 2 hides both and drops the
// bottom margin, so the row shrinks to nothing until the reload removes it.
void TitleSwitchWidget::setStatus(int status) {
    status_ = status;
    bar_->setVisible(status != 2);
    if (preview_)
        preview_->setVisible(status >= 1 && status != 2);
    layout()->setContentsMargins(10, 0, 10, status == 2 ? 0 : 10);
    updateGeometry();
    // The parent of a placed row is its RowHolder, so the widget one level further up is the one
    // to tell that the height changed. A row not yet placed has no parent, hence the test.
    if (auto *list = parentWidget() ? parentWidget()->parentWidget() : nullptr)
        list->updateGeometry();
}

QCoro::Task<> TitleSwitchWidget::choose(int code) {
    const QPointer<TitleSwitchWidget> self(this);
    // Only deletion asks first. The row may be destroyed while the dialog is open, so self is
    // tested before the code goes on to use members.
    if (code == 2) {
        const bool yes = co_await showConfirmDialog(QStringLiteral("确认删除当前组件吗?"));
        if (!yes || !self)
            co_return;
    }
    // Hide, show and delete are displayed before the server has answered; updateWidgetShow() calls
    // setStatus() again if the request fails. Codes 3 and 4 change the order of rows, which only a
    // reload can show.
    if (code <= 2)
        setStatus(code);
    // Editing is no status, so code 5 ends here and is not passed to onStatus_.
    if (code == 5) {
        if (onEdit_)
            onEdit_();
        co_return;
    }
    if (onStatus_)
        onStatus_(code);
}

// ---- MallHomeDesignPage

const QList<std::pair<int, QString>> &MallHomeDesignPage::addTypes() {
    // Pairs of block type and caption, in the order of the buttons in addMoreWidget(). The numbers
    // are the typeId of the records, so a new type also needs an icon in addMoreWidget(), an entry
    // in `known` in buildRow(), and a case in buildPreview() and in goToViewPage().
    static const QList<std::pair<int, QString>> types{
        {1, QStringLiteral("搜索栏")},  {2, QStringLiteral("轮播图")},   {3, QStringLiteral("宣传册")},
        {4, QStringLiteral("分类栏")},  {12, QStringLiteral("优惠券")},  {9, QStringLiteral("特价促销")},
        {10, QStringLiteral("限时折扣")}, {11, QStringLiteral("满减优惠")}, {5, QStringLiteral("店铺介绍")}};
    return types;
}

MallHomeDesignPage::MallHomeDesignPage(QWidget *parent)
    : ListPageState<MallHomeData>(parent), stash_(new QWidget(this)) {
    setObjectName(QStringLiteral("MallHomeDesignPage"));
    // Row views waiting in the stash are invisible because their parent is. As a child of the
    // page, the stash also takes the views left in it along when the page is destroyed.
    stash_->hide();
    centerTitle = false;
    itemColor = MallColor::rowsBackground();
    fillBackground(this, itemColor);
    // The foot's text depends on the number of records, so it is checked again whenever the
    // provider reports a change.
    connect(listProvider, &ListProvider::changed, this, [this] { syncFoot(); });
}

MallHomeDesignPage::~MallHomeDesignPage() = default;

QWidget *MallHomeDesignPage::title() {
    auto *box = new QWidget;
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(12, 0, 0, 0);
    l->addWidget(textView(QString::fromUtf8(kTitle), TST::title()), 0, Qt::AlignVCenter);
    return box;
}

QList<QWidget *> MallHomeDesignPage::buildHeaderActions() {
    const QPointer<MallHomeDesignPage> self(this);
    // Each caption on one line, beside its icon.
    const auto button = [](const QString &text, int icon, std::function<void()> press) {
        return new ExIconButton({.icon = icon,
                                 .text = new SuperRichText({}, text, {.style = TextStyle{.fontSize = 11, .color = ThemeColor::text()},
                                                                      .softWrap = false}),
                                 .onPressed = std::move(press),
                                 .padding = Insets::symmetric(6, 0),
                                 .color = ThemeColor::titleBarIcon()});
    };
    refresh_ = button(QStringLiteral("刷新效果"), kRefreshIcon, [self] {
        if (self)
            self->loadListData(true);
    });
    refresh_->setObjectName(QStringLiteral("refreshButton"));
    refresh_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    share_ = button(QStringLiteral("分享预览"), kShareIcon, [self] {
        if (self)
            self->share();
    });
    share_->setObjectName(QStringLiteral("shareButton"));
    share_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return {refresh_, share_};
}

// The list's width less the scroll bar's room, whether the bar shows or not: a reload
// that empties the list for a moment does not change the previews' width.
static int listWidthOf(const LazyList *list, int fallback) {
    return list ? list->width() - list->verticalScrollBar()->sizeHint().width() : fallback;
}

// The 20 stands for the side margins of a TitleSwitchWidget, 10 on each side. A list 400 wide with
// a scroll bar of 16 gives 400 - 16 - 20 = 364. The floor of 100 applies before the margins come
// off, so the smallest result is 80.
double MallHomeDesignPage::previewWidth() const { return std::max(100, listWidthOf(listView(), width())) - 20.0; }

void MallHomeDesignPage::resizeEvent(QResizeEvent *e) {
    ListPageState<MallHomeData>::resizeEvent(e);
    // Previews are laid out for the list's width: a new width builds them again.
    QTimer::singleShot(0, this, [self = QPointer<MallHomeDesignPage>(this)] {
        if (!self || !self->listView())
            return;
        const int w = listWidthOf(self->listView(), self->width());
        // Several resize events can queue several of these calls; the first one stores the new
        // width and the others stop here, so the rows are rebuilt once. A change of height alone
        // stops here too.
        if (w == self->lastWidth_)
            return;
        // A negative lastWidth_ means that no width has been noted yet: the first pass records it
        // and throws nothing away.
        const bool first = self->lastWidth_ < 0;
        self->lastWidth_ = w;
        if (first)
            return;
        // The keys do not contain the width, so a view left in rows_ or a holder left in spare_
        // would be handed out again at the old width. Both have to be emptied before refreshAll()
        // makes the list build its rows anew.
        for (auto &row : self->rows_)
            delete row.data();
        self->rows_.clear();
        self->dropSpares({});
        self->listView()->refreshAll();
    });
}

QCoro::Task<std::optional<QList<MallHomeData>>> MallHomeDesignPage::loadPageData(int p) {
    const QPointer<MallHomeDesignPage> self(this);
    auto rows = co_await MallModel::getWidgetList(p, pageSize);
    // Returns nullopt when the page is gone; rows_ and spare_ must not be touched after that.
    if (!self)
        co_return std::nullopt;
    // Only page 1 starts a new list; later pages add to it while the earlier rows are still in
    // use. Cached views of records beyond page 1 are dropped here as well, and are built again
    // when their page arrives.
    if (p == 1) {
        // Rows of records that are gone or changed are not needed again.
        QSet<QString> keys;
        // A failed load counts as an empty page, so no key is kept and the whole cache goes.
        for (const auto &b : rows.value_or(QList<MallHomeData>()))
            keys.insert(keyOf(b));
        for (auto it = rows_.begin(); it != rows_.end();) {
            // The second test removes entries whose view has already been deleted elsewhere;
            // deleting the null pointer then does nothing.
            if (!keys.contains(it.key()) || !it.value()) {
                delete it.value().data();
                it = rows_.erase(it);
            } else {
                ++it;
            }
        }
        dropSpares(keys);
        // Holders of unchanged rows that the new page did not place (out of sight) go
        // once it is laid out; their row views wait in the stash.
        QTimer::singleShot(0, this, [self] {
            // If another load has begun in the meantime, the holders in spare_ may be waiting for
            // its reply, so they are left alone.
            if (self && !self->isLoading)
                self->dropSpares({});
        });
    }
    if (!rows)
        co_return QList<MallHomeData>(); // no rows and the paging ends
    co_return rows;
}

// Deletes the parked holders whose key is not in `keep`; an empty set clears them all. Deleting a
// holder moves its row view to the stash, so the view stays available through rows_ unless the
// caller has deleted it first. Entries whose holder is already gone are removed too.
void MallHomeDesignPage::dropSpares(const QSet<QString> &keep) {
    for (auto it = spare_.begin(); it != spare_.end();) {
        if (keep.contains(it.key()) && it.value()) {
            ++it;
            continue;
        }
        delete it.value().data();
        it = spare_.erase(it);
    }
}

void MallHomeDesignPage::clearRows() {
    // The placed holders stay where they are, moved out of sight, till the new page
    // says which records are unchanged: those are placed again as they are.
    if (LazyList *list = listView())
        for (int r : list->builtRows()) {
            // Taking the row out of the list leaves this function to decide its fate: it is either
            // parked in spare_ or deleted.
            QWidget *w = list->takeRow(r);
            auto *holder = dynamic_cast<RowHolder *>(w);
            // Only a holder whose view is shared through rows_ is worth parking. A second holder
            // under the same key must not be inserted, since it would overwrite the entry and the
            // first one would be lost to dropSpares().
            if (holder && holder->keeps() && !spare_.value(holder->key())) {
                holder->move(0, kAway);
                spare_.insert(holder->key(), holder);
            } else {
                w->hide();
                w->deleteLater(); // it may be the one whose press asked for the reload
            }
        }
    // Runs last, so the base class finds the holders already taken out of the list.
    ListPageState<MallHomeData>::clearRows();
}

QWidget *MallHomeDesignPage::buildItem(int index) {
    // dataList can shrink before the list is rebuilt, as when updateWidgetShow() removes a deleted
    // record, so an index past the end gets an empty widget instead of a read out of bounds.
    if (index < 0 || index >= dataList.size())
        return new QWidget;
    const MallHomeData &block = dataList[index];
    const QString key = keyOf(block);
    // take() also removes the entry, so a parked holder is handed out once; a second record with
    // the same key goes on to the normal build below.
    if (const QPointer<QWidget> kept = spare_.take(key)) {
        // The same record as before the reload: its row view as it was, the shown
        // status taken from the record (a choice still under way may have changed it).
        if (block.id)
            keyOfId_.insert(*block.id, key);
        if (TitleSwitchWidget *row = block.id ? rowOf(*block.id) : nullptr)
            if (row->status() != block.status.value_or(1))
                row->setStatus(block.status.value_or(1));
        // The holder was only moved away, never hidden, so it needs no show() here.
        return kept;
    }
    QWidget *row = buildListItem(index, block);
    // The comparison tells whether the view is the one cached in rows_. A twin built for a
    // repeated record is not, so its holder gets keep = false and the twin is deleted with it.
    auto *holder = new RowHolder(stash_, key, rows_.value(key) == row);
    holder->layout()->addWidget(row);
    return holder;
}

QWidget *MallHomeDesignPage::buildListItem(int index, const MallHomeData &block) {
    Q_UNUSED(index);
    const QString key = keyOf(block);
    // The lookup inserts an empty entry for a new key, and the reference lets the build below fill
    // it in place.
    QPointer<QWidget> &row = rows_[key];
    // A cached view is free if it has no parent or waits in the stash. Any other parent is a
    // holder that still shows it, and taking the view away would leave that row blank.
    if (!row || (row->parentWidget() && row->parentWidget() != stash_)) {
        if (row && row->parentWidget() != stash_) // the same record twice on the page
            return buildRow(block);
        row = buildRow(block);
    }
    if (block.id)
        keyOfId_.insert(*block.id, key);
    // A choice changes the look of the view at once but not the key it is filed under. If a view
    // filed with status 1 was switched to hidden and the record still comes back with 1, it is
    // found again under the old key and has to be set back to 1.
    if (auto *title = qobject_cast<TitleSwitchWidget *>(row.data()); title && title->status() != block.status.value_or(1))
        title->setStatus(block.status.value_or(1));
    // RowHolder hides a view before stashing it; without this the reused row would stay invisible.
    row->show();
    return row;
}

// Goes from block id to the key the view was filed under, and from there to the view. Calling
// keyOf() on the record would not do: updateWidgetShow() changes the record's status, and so its
// key, while the view stays under the old one. An unknown id, a deleted view or the empty row of
// an unknown type gives null.
TitleSwitchWidget *MallHomeDesignPage::rowOf(int blockId) const {
    const QPointer<QWidget> row = rows_.value(keyOfId_.value(blockId));
    return row ? row->findChild<TitleSwitchWidget *>() ? row->findChild<TitleSwitchWidget *>()
                                                      : qobject_cast<TitleSwitchWidget *>(row.data())
               : nullptr;
}

// The pointer leads into dataList and is good only until that list changes. Code that waits for a
// reply has to look the record up again afterwards, as updateWidgetShow() does.
MallHomeData *MallHomeDesignPage::recordOf(int blockId) {
    for (auto &b : dataList)
        if (b.id == blockId)
            return &b;
    return nullptr;
}

QWidget *MallHomeDesignPage::buildRow(const MallHomeData &block) {
    ++built_;
    const int type = block.typeId.value_or(0);
    static const QList<int> known{1, 2, 3, 4, 5, 9, 10, 11, 12};
    // The list has one row for each record, so a type that cannot be shown still needs a widget;
    // at height 0 it takes no room and offers no menu.
    if (!known.contains(type)) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("emptyRow"));
        empty->setFixedHeight(0);
        return empty;
    }
    const QPointer<MallHomeDesignPage> self(this);
    const int id = block.id.value_or(0);
    std::function<void()> edit;
    // Type 1 gets no edit callback, so its preview cannot be tapped and the menu's edit entry does
    // nothing. For the others the callback keeps just type and id and looks the record up when
    // pressed, so the editor opens with the current data, not with what the row was built from.
    if (type != 1)
        edit = [self, type, id] {
            if (!self)
                return;
            if (MallHomeData *b = self->recordOf(id))
                self->goToViewPage(type, *b);
        };
    auto *title = textView(block.typeName.value_or(QString()), TST::miniPrimaryBold());
    title->setObjectName(QStringLiteral("rowTitle"));
    return new TitleSwitchWidget(title, block.status.value_or(1), buildPreview(block), std::move(edit),
                                 [self, id](int code) {
                                     if (self)
                                         self->updateWidgetShow(id, code);
                                 });
}

QWidget *MallHomeDesignPage::buildPreview(const MallHomeData &block) {
    const double W = previewWidth();
    // Unset grid sizes count as 2 columns and 1 row.
    const int cols = block.goodsCols.value_or(2);
    const int rows = block.goodsRows.value_or(1);
    const Json &w = block.widget;
    switch (block.typeId.value_or(0)) {
    case 1: {
        auto *box = new QWidget;
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(10, 10, 10, 10);
        l->addWidget(new MallSearchWidget);
        return box;
    }
    case 2: {
        const auto swiper = readWidget<MallSwiperEntity>(w);
        // An image without a url still adds an entry with an empty name, so `images` keeps the
        // length and order of imageList.
        QList<ImgData> images;
        for (const auto &img : swiper.imageList)
            images << ImgData::fromName(img.imageUrl.value_or(QString()));
        auto *view = new MallSwiperWidget(swiper, images);
        // Lets presses fall through to the TapBox around the preview, so that tapping the carousel
        // opens the editor.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        return view;
    }
    case 3: return new MallAlbumWidget(readWidget<MallAlbumEntity>(w), cols, W);
    case 4: return new MallCategoryWidget(readWidget<MallCategoryEntity>(w), cols, W);
    case 5: return new MallShopWidget(readWidget<MallShopData>(w));
    // The three promotion types share one view. Their settings are read field by field, so a
    // missing or mistyped field loses only itself and not the whole record; without an integer
    // status the default of MallPromoteArgs stays.
    case 9: case 10: case 11: {
        MallPromoteArgs a{.beginDate = textAt(w, "begin_date"), .endDate = textAt(w, "end_date"),
                          .name = textAt(w, "name"), .columns = cols, .rows = rows, .width = W};
        if (w.is_object() && w.contains("status") && w["status"].is_number_integer())
            a.status = w["status"].get<int>();
        if (w.is_object() && w.contains("goods_list") && w["goods_list"].is_array())
            for (const auto &g : w["goods_list"])
                a.goods.append(g);
        return new MallPromoteWidget(std::move(a));
    }
    case 12: return new CouponListWidget(readWidget<MallCouponEntity>(w));
    // buildRow() filters unknown types first, so its calls do not end here.
    default: return nullptr;
    }
}

QCoro::Task<> MallHomeDesignPage::updateWidgetShow(int blockId, int code) {
    MallHomeData *b = recordOf(blockId);
    // Choosing the status the record already has sends nothing. Since the new code is stored in
    // the record before the reply, a repeated press while the request is under way ends here as
    // well.
    if (!b || b->status == code)
        co_return;
    const int before = b->status.value_or(1);
    b->status = code;
    // Numbers the choices per block, so that a late failure can tell whether it is still the
    // latest. If hide is choice 1 and show is choice 2, and the first request fails while choice_
    // already holds 2, nothing is undone and the row keeps what choice 2 set.
    const int mine = ++choice_[blockId];
    // Copied before the wait, because a reload may replace dataList meanwhile and leave b
    // dangling, and because the record is removed below before its images are looked up.
    const Json widget = b->widget;
    const int type = b->typeId.value_or(0);
    const QPointer<MallHomeDesignPage> self(this);
    const bool ok = co_await MallModel::setWidgetStatus(blockId, code);
    if (!self)
        co_return;
    if (!ok) {
        // The row and the record go back to what the server still holds, unless a later choice came.
        if (choice_.value(blockId) != mine)
            co_return;
        if (MallHomeData *r = recordOf(blockId))
            r->status = before;
        if (TitleSwitchWidget *row = rowOf(blockId))
            row->setStatus(before);
        co_return;
    }
    // Only once the server has accepted the deletion are the record and, for a carousel (type 2),
    // its image files removed; after a refusal both are still needed. The names come from the copy
    // taken before the wait.
    if (code == 2) {
        dataList.removeIf([blockId](const MallHomeData &d) { return d.id == blockId; });
        if (type == 2 && widget.is_object() && widget.contains("image_list") && widget["image_list"].is_array()) {
            QStringList names;
            for (const auto &img : widget["image_list"])
                if (img.is_object() && img.contains("image_url") && img["image_url"].is_string())
                    names << QString::fromStdString(img["image_url"].get<std::string>());
            if (!names.isEmpty())
                TencentCos::instance().remove(names);
        }
    }
    // Hide and show are already visible in the row. Delete, to the top and to the end change which
    // rows there are or their order, so the list is fetched again.
    if (code >= 2)
        loadListData(true);
}

namespace mall_home_design {
// A block editor in a floating window; true when it closed after a save.
QCoro::Task<bool> openBlockEditor(QWidget *page) {
    // Waits until the window closes. A result that holds no bool, as when nothing was saved,
    // counts as unchanged.
    const std::any result = co_await Routes::inst().to(page);
    co_return anyAs<bool>(result).value_or(false);
}
} // namespace mall_home_design

// Without a block this adds a new one of the given type; with one it edits that block. The block
// is passed by value because the coroutine waits for a window, and a record in dataList may be
// gone by the time it closes.
QCoro::Task<> MallHomeDesignPage::goToViewPage(int type, std::optional<MallHomeData> block) {
    const QPointer<MallHomeDesignPage> self(this);
    bool changed = false;
    const Json widget = block ? block->widget : Json::object();
    switch (type) {
    // A search block is added by a request alone, with no window; so is a new shop block below,
    // which gets an editor only once it exists.
    case 1: changed = co_await MallModel::addSearchWidget(); break;
    case 5:
        if (!block) {
            changed = co_await MallModel::addShopWidget();
        } else {
            auto *page = new MallShopInfoPage(block);
            const std::any result = co_await Routes::inst().to(page);
            changed = anyAs<bool>(result).value_or(false);
        }
        break;
    case 2: {
        MallSwiperEntity swiper;
        if (block) {
            swiper = readWidget<MallSwiperEntity>(widget);
        } else {
            // Start values for a new carousel; an existing one brings its own style and ratio from
            // the stored settings.
            swiper.style = 0;
            swiper.ratio = 0.33;
        }
        auto *page = new SwiperViewPage(swiper, block);
        const std::any result = co_await Routes::inst().to(page);
        changed = anyAs<bool>(result).value_or(false);
        break;
    }
    case 3: {
        MallAlbumEntity album;
        if (block)
            album = readWidget<MallAlbumEntity>(widget);
        else {
            // A new album starts with an empty caption, an empty goods list and style 0, so the
            // editor is given set values instead of unset ones.
            album.caption = QString();
            album.goodsList = QList<Opt<MallAlbumGoodsList>>();
            album.style = 0;
        }
        auto *page = new AlbumViewPage(album, block);
        const std::any result = co_await Routes::inst().to(page);
        changed = anyAs<bool>(result).value_or(false);
        break;
    }
    case 4: {
        MallCategoryEntity category;
        if (block)
            category = readWidget<MallCategoryEntity>(widget);
        else
            category.name = QString();
        auto *page = new CategoryViewPage(category, block);
        const std::any result = co_await Routes::inst().to(page);
        changed = anyAs<bool>(result).value_or(false);
        break;
    }
    case 9: {
        MallSpecialEntity special = block ? readWidget<MallSpecialEntity>(widget) : MallSpecialEntity{};
        changed = co_await mall_home_design::openBlockEditor(new SpecialViewPage(special, block));
        break;
    }
    case 10: {
        MallLimitEntity limit = block ? readWidget<MallLimitEntity>(widget) : MallLimitEntity{};
        changed = co_await mall_home_design::openBlockEditor(new LimitViewPage(limit, block));
        break;
    }
    case 11: {
        MallReachEntity reach = block ? readWidget<MallReachEntity>(widget) : MallReachEntity{};
        changed = co_await mall_home_design::openBlockEditor(new ReachViewPage(reach, block));
        break;
    }
    case 12: {
        MallCouponEntity coupon;
        // These defaults are meant for a new block. For an existing one the stored settings
        // replace them, and if those cannot be read the catch takes them back, so the defaults are
        // not mistaken for stored values. That is why readWidget() is not used here.
        coupon.showAll = true;
        coupon.colorStyle = 1;
        if (block) {
            try {
                coupon = MallCouponEntity::fromJson(widget);
            } catch (...) {
                coupon.showAll = false; // unreadable: the empty record
                coupon.colorStyle.reset();
            }
        }
        changed = co_await mall_home_design::openBlockEditor(new CouponViewPage(coupon, block));
        break;
    }
    default: break;
    }
    // `changed` is true only after a save or an accepted addition, so closing an editor without
    // saving leaves the list and its scroll position alone.
    if (self && changed)
        self->loadListData(true);
}

QCoro::Task<> MallHomeDesignPage::addMoreWidget() {
    const QPointer<MallHomeDesignPage> self(this);
    QList<QWidget *> buttons;
    // Keyed by block type, like addTypes(); a type missing here would get icon 0.
    static const QHash<int, int> icons{{1, 59260}, {2, 58994}, {3, 59195}, {4, 58928}, {12, 58970},
                                       {9, 59268}, {10, 59212}, {11, 59022}, {5, 59102}};
    for (const auto &[type, text] : addTypes()) {
        auto *b = new ExIconButton({.icon = icons.value(type),
                                    .text = textView(text, TST::body()),
                                    .infoStyle = ButtonInfoStyle::CIT,
                                    .iconSize = 28,
                                    .color = RGB::primary,
                                    .height = 80});
        b->setObjectName(QStringLiteral("addType:") + text);
        // Closes the dialog around the button with the type as its result, which arrives below as
        // `chosen`. The handler is set after construction because it needs the pointer b itself.
        b->setOnPressed([b, type] { ModalRoute::closeOwn(b, type); });
        buttons << b;
    }
    auto *grid = new FlexGrid(buttons, 0, 3);
    auto *panel = new QWidget;
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(10, 10, 10, 10);
    auto *card = new TapBox(grid, {.color = ThemeColor::card(), .radius = Radii::all(10), .shade = false});
    l->addWidget(card);
    l->addStretch();
    ScaffoldDialogArgs args{.height = 360, .title = QStringLiteral("请选择添加的组件类型"), .width = 400};
    const std::optional<int> chosen = co_await showScaffoldDialog<int>(panel, std::move(args));
    // A dialog closed without choosing a type gives no value, and nothing is added.
    if (!self || !chosen)
        co_return;
    co_await self->goToViewPage(*chosen, std::nullopt);
}

QWidget *MallHomeDesignPage::buildListLastWidget() {
    auto *foot = new QWidget;
    foot->setObjectName(QStringLiteral("designFoot"));
    auto *col = new QVBoxLayout(foot);
    col->setContentsMargins(0, 20, 0, 0);
    col->setSpacing(0);
    // Hint and link are both built and kept as members; syncFoot() later shows one of the two.
    hint_ = textView(QStringLiteral("你的商城首页太简单，还需增加栏目"), TextStyle{.fontSize = 11, .color = orange()});
    hint_->setObjectName(QStringLiteral("footHint"));
    col->addWidget(hint_, 0, Qt::AlignHCenter);
    link_ = new ExIconButton({.text = textView(QStringLiteral("商品没有显示？去上架商品..."), TextStyle{.fontSize = 11, .color = orange()}),
                              .onPressed = [] {
                                  FormRoutes::newTab(new GoodsListForm(1), QStringLiteral("GoodsListForm"),
                                                     {.title = QStringLiteral("商城商品管理"), .arguments = Json{{"mall", 1}}});
                              }});
    link_->setObjectName(QStringLiteral("footLink"));
    col->addWidget(link_, 0, Qt::AlignHCenter);
    const QPointer<MallHomeDesignPage> self(this);
    auto *box = new TapBox(new DashedBox(QStringLiteral("+ 增加更多栏目")), {.onPressed = [self] {
                                                                              if (self)
                                                                                  self->addMoreWidget();
                                                                          },
                                                                          .margin = Insets{10, 20, 10, 40},
                                                                          .radius = Radii::all(4),
                                                                          .height = 40});
    box->setObjectName(QStringLiteral("addBox"));
    addBox_ = box;
    col->addWidget(box);
    // A new foot is matched to the present number of records at once, without waiting for the next
    // change signal.
    syncFoot();
    return foot;
}

void MallHomeDesignPage::syncFoot() {
    // The provider can report changes before the foot has been built.
    if (!hint_ || !link_)
        return;
    // With 0 or 1 records the hint to add more blocks shows; from 2 on the link to the goods list
    // takes its place.
    const bool few = dataList.size() <= 1;
    hint_->setVisible(few);
    link_->setVisible(!few);
}

QCoro::Task<> MallHomeDesignPage::share() {
    const QPointer<MallHomeDesignPage> self(this);
    // Without a firm id the path ends in firmId=0.
    const QString path = QStringLiteral("pages/home/index?firmId=") + QString::number(Firm::data.firmId.value_or(0));
    const std::optional<QString> name = co_await CommonModel::buildPageAcCode(path);
    // With no code name, or an empty one, no dialog opens.
    if (!self || !name || name->isEmpty())
        co_return;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("shareCode"));
    box->setFixedWidth(300);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(20, 20, 20, 20);
    l->setSpacing(0);
    l->addSpacing(10);
    // The picture fills the box between its margins: 300 - 2 * 20 = 260.
    auto *code = new LoadImage({.path = *name, .width = 260, .height = 260, .fit = BoxFit::contain, .radius = 20});
    code->setObjectName(QStringLiteral("shareCodeImage"));
    l->addWidget(code, 0, Qt::AlignHCenter);
    l->addSpacing(30);
    l->addWidget(textView(QStringLiteral("请打开手机微信扫一扫预览商城"), TextStyle{.fontSize = 15, .fontWeight = 700, .color = ThemeColor::text()}),
                 0, Qt::AlignHCenter);
    l->addSpacing(10);
    co_await showCustomDialog(box);
}
