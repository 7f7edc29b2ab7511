/*
 * Edits one goods album, a form above a paged goods list, and stores it. ids_ is the whole ordered
 * goods list and the one the save sends; dataList holds just the rows fetched for it so far, so a
 * change of goods either edits both or reloads the rows. The form is thrown away and built again
 * from the page's state whenever style, picture or goods change, while the two text controllers
 * belong to the page and keep what was typed. Saving checks the goods, uploads the picture, sends
 * the record and then closes the page with true.
 */
#include "pages/mall/view/album_view_page.h"

#include "forms/login/login_parts.h"
#include "model/mall_block_model.h"
#include "pages/mall/multi_select_goods_page.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/state_page/frame_parts.h"
#include "util/state_page/info_page_state.h"
#include "util/tencent_cos.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/button/pressable.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/number_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/ex_icon.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/load_image.h"
#include "widgets/media/select_image.h"
#include "widgets/routes/routes.h"
#include "widgets/text/money_text.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <tuple>

namespace album_view_page {
namespace {
constexpr int kAlbumClearIcon = 59249;
constexpr int kAlbumAddIcon = 59104;
constexpr int kAlbumPictureIcon = 58994;
// Both the slice of ids_ asked for and the test for the last page count in this size, so they have
// to use the same number.
constexpr int kAlbumPageSize = 20;

// A style picture: a small drawing of how the block lays its goods out,
// framed in the primary colour when chosen.
class AlbumStyleImage : public Pressable {
public:
    AlbumStyleImage(int style, bool chosen, std::function<void()> onPressed)
        : style_(style), chosen_(chosen), onPressed_(std::move(onPressed)) {
        // The drawing below is laid out in fixed numbers for this size: less 2 on each side, the
        // box is 60 by 30.
        setFixedSize(64, 34);
        setObjectName(QStringLiteral("albumStyle%1").arg(style));
    }
    bool chosen() const { return chosen_; }

protected:
    bool hasClick() const override { return true; }
    void click() override { call(onPressed_); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (ENV::isDark)
            p.setOpacity(0.5);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.fillRect(box, ThemeColor::card());
        const QColor ink = ThemeColor::hint();
        const QColor light = ThemeColor::divider();
        p.setPen(Qt::NoPen);
        // the title line
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(box.left() + 4, box.top() + 3, 18, 3), 1, 1);
        p.setBrush(light.darker(115));
        switch (style_) {
        case 0: // a grid of goods
            // The tiles start at 4, 22.5 and 41 and the last ends at 56, which leaves the same
            // margin of 4 on the right.
            for (int c = 0; c < 3; ++c)
                p.drawRoundedRect(QRectF(box.left() + 4 + c * 18.5, box.top() + 9, 15, 17), 2, 2);
            break;
        case 1: // a collage: one large, two small
            p.drawRoundedRect(QRectF(box.left() + 4, box.top() + 9, 26, 17), 2, 2);
            // Two heights of 7.5 with a gap of 2 make 17, the height of the large tile, so the
            // bottoms line up.
            p.drawRoundedRect(QRectF(box.left() + 33, box.top() + 9, 23, 7.5), 2, 2);
            p.drawRoundedRect(QRectF(box.left() + 33, box.top() + 18.5, 23, 7.5), 2, 2);
            break;
        default: // a picture band above a row that scrolls
            p.setBrush(ink.lighter(140));
            p.drawRoundedRect(QRectF(box.left() + 4, box.top() + 9, 52, 7), 2, 2);
            p.setBrush(light.darker(115));
            // Four tiles, 14 apart, start at 4, 18, 32 and 46; the last ends at 57, still inside
            // the box of 60.
            for (int c = 0; c < 4; ++c)
                p.drawRoundedRect(QRectF(box.left() + 4 + c * 14, box.top() + 18, 11, 8), 2, 2);
            break;
        }
        // The frame is drawn at full strength in the dark look too, so that the choice stays clear
        // over the dimmed drawing.
        p.setOpacity(1);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(chosen_ ? RGB::primary : QColor(Qt::transparent), 2));
        // A pen 2 wide reaches 1 to each side of its line, so an inset of 1 keeps the whole frame
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }

private:
    int style_;
    bool chosen_;
    std::function<void()> onPressed_;
};

// Lays the children out in a row; a null child stands for a stretch. An optional widget that is
// null therefore adds a stretch too, as the missing remove button does in fillHeader, where the
// label still stays at the left.
QWidget *hbox(std::initializer_list<QWidget *> children, int spacing = 8) {
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget *c : children) {
        if (c)
            l->addWidget(c, 0, Qt::AlignVCenter);
        else
            l->addStretch();
    }
    return w;
}

TextStyle boldText() { return TST::normalPrimaryBold().merged({.color = ThemeColor::text()}); }

} // namespace
} // namespace album_view_page

using namespace album_view_page;

// The controllers take their text from settings_, since the parameter has been moved from by then.
// They are children of the page, not of the form, so a redrawn form can take them up again.
AlbumViewPage::AlbumViewPage(MallAlbumEntity settings, std::optional<MallHomeData> block, QWidget *parent)
    : ListPageState<RawGoodsData>(parent), settings_(std::move(settings)), block_(std::move(block)),
      name_(new TextController(settings_.name, this)),
      caption_(new TextController(settings_.caption.value_or(QString()), this)) {
    setObjectName(QStringLiteral("AlbumViewPage"));
    fillBackground(this, ThemeColor::scaffoldBackground());
    pageSize = kAlbumPageSize;
    emptyWidget.reset(); // the dotted add tile stands there instead
    listPadding = Insets::symmetric(10, 0);
    // From here on the style has a value, and a new album starts with the grid.
    if (!settings_.style)
        settings_.style = 0;
}

// An album opened with a block uses the block's number, or 2 if it has none; without a block the
// page's own newCols_ counts. The editor in fillHeader writes to the same place this reads from,
// and the save reads it through here.
int AlbumViewPage::goodsCols() const {
    return block_ ? block_->goodsCols.value_or(2) : newCols_;
}

// Chosen like goodsCols, with 1 row where the block has no number.
int AlbumViewPage::goodsRows() const {
    return block_ ? block_->goodsRows.value_or(1) : newRows_;
}

QWidget *AlbumViewPage::title() {
    return textView(settings_.id ? QStringLiteral("修改宣传册") : QStringLiteral("新增宣传册"), TST::title());
}

QList<QWidget *> AlbumViewPage::buildHeaderActions() {
    const QPointer<AlbumViewPage> self(this);
    auto *save = new ExIconButton({.icon = InfoPageState::kSaveIcon,
                                   .text = textView(QStringLiteral("保存"), TST::body().merged({.color = ThemeColor::titleText()})),
                                   .onPressed = [self] {
                                       if (self)
                                           (void)self->save();
                                   },
                                   .infoStyle = ButtonInfoStyle::RIT,
                                   .iconSize = 20,
                                   .color = ThemeColor::titleText()});
    save->setObjectName(QStringLiteral("saveButton"));
    save_ = save;
    return {save, login_parts::closeButton(this)};
}

// Reads the album's stored goods into ids_. A failure leaves ids_ as it is and raises idsFailed_,
// which makes save refuse until a later read succeeds. Both callers make sure first that the album
// has an id.
QCoro::Task<bool> AlbumViewPage::loadIdList() {
    const QPointer<AlbumViewPage> self(this);
    auto loading = MallBlockModel::getAlbumIdList(settings_.id.value_or(0));
    const std::optional<QList<int>> stored = co_await loading;
    if (!self)
        co_return false;
    if (!stored) {
        idsFailed_ = true;
        co_return false;
    }
    // Goods picked while the stored list was missing go first.
    ids_ = idsFailed_ ? MallBlockModel::pickedFirst(ids_, *stored) : *stored;
    idsFailed_ = false;
    co_return true;
}

// Puts the page back to the stored album: goods and picture are emptied first, then filled again
// if the album has an id. For an album with an id this also overwrites the typed texts; for a new
// one they stay.
QCoro::Task<> AlbumViewPage::initialData() {
    const QPointer<AlbumViewPage> self(this);
    image_ = ImgData{};
    ids_.clear();
    if (settings_.id) {
        // The result is not needed here, because idsFailed_ carries it on to fetchPage and save.
        co_await loadIdList();
        if (!self)
            co_return;
        if (!settings_.image.isEmpty())
            image_ = ImgData::fromName(settings_.image);
        name_->setText(settings_.name);
        caption_->setText(settings_.caption.value_or(QString()));
    }
    // Drawn last, since the form depends on the picture and on whether there are any goods.
    redrawHeader();
}

// Loads page p, appends its rows to dataList and returns the row count by which the paging goes on
// or ends. None means that the page has gone or the load gave nothing.
QCoro::Task<std::optional<int>> AlbumViewPage::fetchPage(int p) {
    const QPointer<AlbumViewPage> self(this);
    // The stored list is asked for again on a reload when it could not be read at first.
    if (p == 1 && ++firstPages_ > 1 && idsFailed_ && settings_.id) {
        // The first request for page 1 does not get here, as the count is then 1. If this read
        // fails again, the page is still loaded from the ids_ at hand.
        co_await loadIdList();
        if (!self)
            co_return std::nullopt;
        // The read may have filled an empty ids_, which swaps the add tile for the two buttons.
        redrawHeader();
    }
    auto loading = loadPageData(p);
    const std::optional<QList<RawGoodsData>> rows = co_await loading;
    if (!self || !rows)
        co_return std::nullopt;
    dataList.append(*rows);
    // Ids of deleted goods make a page short: the paging ends only once every id was asked.
    const bool more = qsizetype(p) * kAlbumPageSize < ids_.size();
    // With 45 ids, pages 1 and 2 report 20 even if only 17 rows came back, since 20 and 40 are
    // below 45. Page 3 reports its real count, at most 5.
    co_return more ? kAlbumPageSize : int(rows->size());
}

// Fetches the goods for one slice of ids_ and returns them through inOrderOf, which is given the
// ids asked for, so that the rows follow the album's order.
QCoro::Task<std::optional<QList<RawGoodsData>>> AlbumViewPage::loadPageData(int p) {
    if (ids_.isEmpty())
        co_return QList<RawGoodsData>();
    const qsizetype from = qsizetype(p - 1) * kAlbumPageSize;
    // With exactly 40 ids page 2 is full, so a page 3 may still be asked for; it starts at 40 and
    // gets an empty list without a request.
    if (from >= ids_.size())
        co_return QList<RawGoodsData>();
    // The last slice is cut to what is left: with 45 ids, page 3 starts at 40 and takes 5.
    const QList<int> asked = ids_.mid(from, std::min<qsizetype>(kAlbumPageSize, ids_.size() - from));
    auto loading = MallBlockModel::getRawGoods(asked);
    const std::optional<QList<RawGoodsData>> rows = co_await loading;
    // A failed page counts as empty.
    co_return MallBlockModel::inOrderOf(asked, rows.value_or(QList<RawGoodsData>()));
}

// Puts a newly built form in place of the old one. Without a list view there is nothing to replace
// yet.
void AlbumViewPage::redrawHeader() {
    if (listView())
        listView()->setHeader(buildListFirstWidget());
}

QWidget *AlbumViewPage::buildListFirstWidget() {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("albumHeader"));
    fillHeader(box);
    header_ = box;
    return box;
}

// Builds the whole form from the current state. The member pointers to its parts are reset as it
// goes, so that none still points into an earlier form when a style or an empty list leaves that
// part out.
void AlbumViewPage::fillHeader(QWidget *box) {
    const QPointer<AlbumViewPage> self(this);
    const int style = settings_.style.value_or(0);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 10, 0, 10);
    col->setSpacing(10);
    col->addWidget(textView(QStringLiteral("样式"), boldText()));

    styles_.clear();
    auto *styleRow = new QHBoxLayout;
    styleRow->setSpacing(12);
    for (int s = 0; s < 3; ++s) {
        auto *img = new AlbumStyleImage(s, s == style, [self, s] {
            if (self)
                self->setStyle(s);
        });
        styles_ << img;
        styleRow->addWidget(img);
    }
    styleRow->addStretch();
    col->addLayout(styleRow);

    // Only the grid style has the two number editors; for the others both pointers stay null.
    cols_ = rows_ = nullptr;
    if (style == 0) {
        cols_ = new ScopeIntEditor({.onChanged =
                                        [self](int v) {
                                            if (!self)
                                                return;
                                            // The number goes into the page's copy of the block
                                            // and reaches the server only with the save. No redraw
                                            // is needed, as the editor already shows it.
                                            if (self->block_)
                                                self->block_->goodsCols = v;
                                            else
                                                self->newCols_ = v;
                                        },
                                    .value = goodsCols(),
                                    .max = 3});
        cols_->setObjectName(QStringLiteral("colsEditor"));
        rows_ = new ScopeIntEditor({.onChanged =
                                        [self](int v) {
                                            if (!self)
                                                return;
                                            if (self->block_)
                                                self->block_->goodsRows = v;
                                            else
                                                self->newRows_ = v;
                                        },
                                    .value = goodsRows(),
                                    .max = 6});
        rows_->setObjectName(QStringLiteral("rowsEditor"));
        col->addWidget(hbox({textView(QStringLiteral("货品显示列数"), TST::body()), nullptr, cols_}));
        col->addWidget(hbox({textView(QStringLiteral("货品显示行数"), TST::body()), nullptr, rows_}));
    }

    pictureArea_ = removePicture_ = nullptr;
    // The collage has no background picture to set. image_ is kept all the same, so it is there
    // again when the style is changed back, and the save still sends its name.
    if (style != 1) {
        auto *label = new SuperRichText({{QStringLiteral("┋"), boldText()}}, QStringLiteral("┋背景图┋（选填）"),
                                        {.style = TST::note()});
        QWidget *remove = nullptr;
        if (holdsPicture(image_)) {
            auto *b = new ExIconButton({.icon = kAlbumClearIcon,
                                        .text = textView(QStringLiteral("移除"), TST::note()),
                                        .onPressed = [self] {
                                            // Removing the picture replaces the form this button
                                            // stands in, so it waits until the press has returned.
                                            // With the page as context, the timer is dropped if
                                            // the page goes first.
                                            if (self)
                                                QTimer::singleShot(0, self, [self] { if (self) self->removePicture(); });
                                        },
                                        .iconSize = 16,
                                        .color = ThemeColor::hint()});
            b->setObjectName(QStringLiteral("removePicture"));
            remove = b;
            removePicture_ = b;
        }
        col->addWidget(hbox({label, nullptr, remove}));
        QWidget *shown = nullptr;
        if (holdsPicture(image_)) {
            LoadImageArgs args = pictureArgs(image_, QStringLiteral("?imageMogr2/format/webp"));
            args.height = 120;
            args.fit = BoxFit::cover;
            args.radius = 6;
            shown = new LoadImage(args);
            shown->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        } else {
            auto *holder = new QWidget;
            // As high as the loaded picture above, so that the form does not jump when a picture
            // is set or removed.
            holder->setFixedHeight(120);
            auto *hl = new QVBoxLayout(holder);
            hl->addWidget(new ExIcon(kAlbumPictureIcon, {.color = ThemeColor::hint(), .size = 55}), 0, Qt::AlignCenter);
            fillBackground(holder, ThemeColor::card());
            shown = holder;
        }
        auto *area = new TapBox(shown, {.onPressed = [self] {
                                            if (self)
                                                (void)self->pickPicture();
                                        },
                                        .radius = Radii::all(6)});
        area->setObjectName(QStringLiteral("pictureArea"));
        pictureArea_ = area;
        col->addWidget(area);
    }

    for (auto [title, controller, key] : {std::tuple{QStringLiteral("宣传册标题"), name_, "nameTile"},
                                          std::tuple{QStringLiteral("备注说明"), caption_, "captionTile"}}) {
        // The value comes from the controller, not from settings_, so a redraw keeps text that has
        // been typed but not saved.
        auto *tile = new TextInputTile({.title = title, .subTitle = QStringLiteral("（选填）"),
                                        .value = controller->text(), .controller = controller});
        tile->setObjectName(QString::fromLatin1(key));
        if (tile->editor())
            tile->editor()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        col->addWidget(tile);
    }

    auto *goodsLabel = new SuperRichText({{QStringLiteral("┋"), boldText()}},
                                         QStringLiteral("┋添加商品┋（0~999）\n长按商品可置顶或删除"),
                                         {.style = TST::note()});
    // Either the clear and add buttons or the dotted tile is built, never both; the pointers of
    // the other kind stay null.
    add_ = clear_ = addTile_ = nullptr;
    if (!ids_.isEmpty()) {
        auto *clear = new ExIconButton({.icon = kAlbumClearIcon, .text = nullptr, .onPressed = [self] {
                                            if (self)
                                                (void)self->clearGoods();
                                        },
                                        .color = ThemeColor::hint(), .tooltip = QStringLiteral("清空")});
        clear->setObjectName(QStringLiteral("clearGoods"));
        auto *add = new ExIconButton({.icon = kAlbumAddIcon, .text = nullptr, .onPressed = [self] {
                                          if (self)
                                              (void)self->addGoods();
                                      },
                                      .color = RGB::primary, .tooltip = QStringLiteral("添加商品")});
        add->setObjectName(QStringLiteral("addGoods"));
        clear_ = clear;
        add_ = add;
        col->addWidget(hbox({goodsLabel, nullptr, clear, add}));
    } else {
        col->addWidget(goodsLabel);
        auto *tile = new TapBox(new DottedAddWidget(55), {.onPressed = [self] {
                                                              if (self)
                                                                  (void)self->addGoods();
                                                          },
                                                          .fill = false});
        tile->setObjectName(QStringLiteral("addTile"));
        tile->setFixedSize(55, 55);
        addTile_ = tile;
        col->addWidget(tile);
    }
}

// Ignores a style outside 0 to 2. The form has to be built again, not just reframed, because the
// style decides which editors and picture controls it has.
void AlbumViewPage::setStyle(int style) {
    if (style < 0 || style > 2)
        return;
    settings_.style = style;
    // after the picture's own press has returned
    QTimer::singleShot(0, this, [this] { redrawHeader(); });
}

// Wraps the row's content in a box whose long press opens the sheet for deleting or moving the
// goods.
QWidget *AlbumViewPage::buildItem(int index) {
    // The press remembers the goods id, not the index, because removing or moving other rows
    // shifts the indexes.
    const int id = dataList.value(index).id.value_or(0);
    const QPointer<AlbumViewPage> self(this);
    auto *box = new TapBox(buildListItem(index, dataList[index]), {.onLongPress =
                                                   [self, id] {
                                                       if (self)
                                                           (void)self->openRowSheet(id);
                                                   },
                                               .padding = Insets::symmetric(10, 8),
                                               .margin = Insets{0, 0, 0, 8},
                                               .color = ThemeColor::card(),
                                               .radius = Radii::all(6)});
    box->setObjectName(QStringLiteral("goodsRow"));
    return box;
}

QWidget *AlbumViewPage::buildListItem(int index, const RawGoodsData &row) {
    Q_UNUSED(index);
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    auto *photo = new GoodsImageWidget({.url = row.photo.value_or(QString()), .size = 60});
    photo->setFixedSize(60, 60);
    l->addWidget(photo, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // Code and name take one line each; a row without a code leaves the first line empty.
    auto *name = new SuperRichText({}, row.code.value_or(QString()) + u'\n' + row.name.value_or(QString()),
                                   {.style = TST::bodyBold(), .maxLines = 2, .overflow = TextOverflow::ellipsis});
    name->setObjectName(QStringLiteral("goodsName"));
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    texts->addWidget(name);
    // Without a default price level the price is led by a bare colon.
    const QString level = Firm::defaultPriceLevel ? Firm::defaultPriceLevel->name.get() : QString();
    texts->addWidget(new PriceText({.title = level + QStringLiteral("："),
                                    .price = row.price,
                                    .style = TST::note().merged({.color = ThemeColor::text()}),
                                    .emptyText = QStringLiteral("未定价")}));
    texts->addStretch();
    l->addLayout(texts, 1);
    return w;
}

// Asks what to do with one goods and does it once the sheet has closed. The sheet answers with 1
// for delete or 2 for move to top; closed without a choice it gives none and nothing changes.
QCoro::Task<> AlbumViewPage::openRowSheet(int goodsId) {
    const QPointer<AlbumViewPage> self(this);
    QString name;
    for (const auto &r : dataList)
        if (r.id == goodsId)
            name = r.name.value_or(QString());
    auto *sheet = new QWidget;
    auto *l = new QVBoxLayout(sheet);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *chosen = new SuperRichText({}, QStringLiteral("你选择了：") + name,
                                     {.style = TST::hint(), .textAlign = Qt::AlignCenter});
    chosen->setFixedHeight(50);
    l->addWidget(chosen);
    for (const auto &[text, code] : {std::pair{QStringLiteral("删除"), 1}, std::pair{QStringLiteral("置顶"), 2}}) {
        // The entry sits inside the sheet, so the plain pointer it captures is good for as long as
        // it can be pressed.
        auto *entry = new TapBox(textView(text, TST::content()),
                                 {.onPressed = [sheet, code] { ModalRoute::closeOwn(sheet, code); },
                                  .height = 50,
                                  .alignment = Qt::AlignCenter,
                                  .fill = false});
        entry->setObjectName(text);
        l->addWidget(entry);
    }
    auto showing = showBottomScrollSheet<int>(sheet);
    const std::optional<int> code = co_await showing;
    // The page may have been closed while the sheet was open, so it is tested before any member is
    // touched.
    if (!self || !code)
        co_return;
    if (*code == 1)
        removeGoods(goodsId);
    else if (*code == 2)
        moveToTop(goodsId);
}

// Takes the goods out of ids_, so that the save leaves it out, and out of the loaded rows, so that
// no reload is needed.
void AlbumViewPage::removeGoods(int goodsId) {
    ids_.removeOne(goodsId);
    for (qsizetype i = 0; i < dataList.size(); ++i)
        if (dataList[i].id == goodsId) {
            dataList.removeAt(i);
            break;
        }
    // The provider's count is brought in line with dataList before the view is reset, so that the
    // view does not ask for a row that has gone.
    listProvider->count = rowCount();
    listView()->reset(rowCount());
    // Removing the last goods turns the two buttons back into the add tile.
    redrawHeader();
}

// Moves the goods to the front of both lists. The row count and the form do not depend on the
// order, so only the view is reset.
void AlbumViewPage::moveToTop(int goodsId) {
    // Above 0 leaves out both an id that is not found, which gives -1, and one that is already
    // first.
    if (const auto at = ids_.indexOf(goodsId); at > 0)
        ids_.move(at, 0);
    // The row is looked up by id again, since deleted goods have no row and the places can differ:
    // with ids 5, 7, 9 and 7 deleted, 9 is at 2 in ids_ but at 1 here.
    for (qsizetype i = 0; i < dataList.size(); ++i)
        if (dataList[i].id == goodsId) {
            dataList.move(i, 0);
            break;
        }
    listView()->reset(rowCount());
}

QCoro::Task<> AlbumViewPage::addGoods() {
    const QPointer<AlbumViewPage> self(this);
    auto picking = MultiSelectGoodsPage::open();
    const std::optional<QList<int>> picked = co_await picking;
    if (!self || !picked)
        co_return;
    // ids_ has to be complete before the reload below, which takes its slices from it.
    ids_ = MallBlockModel::pickedFirst(*picked, ids_);
    redrawHeader();
    co_await loadListData(true);
}

// Empties the list on the page after a confirmation; the stored album keeps its goods until it is
// saved.
QCoro::Task<> AlbumViewPage::clearGoods() {
    const QPointer<AlbumViewPage> self(this);
    auto asking = showConfirmDialog(QStringLiteral("确认清空当前所有货品吗?"));
    const bool yes = co_await asking;
    if (!self || !yes)
        co_return;
    ids_.clear();
    redrawHeader();
    co_await loadListData(true);
}

QCoro::Task<> AlbumViewPage::pickPicture() {
    const QPointer<AlbumViewPage> self(this);
    // The selection works on a copy, so a cancelled one leaves image_ as it was. The copy lives in
    // the coroutine, so the pointer given out stays valid even if the page is closed meanwhile.
    ImgData picked = image_;
    auto picking = ImageUtils::selectImage(&picked);
    const bool chose = co_await picking;
    if (!self || !chose)
        co_return;
    // The stored name stays: the save replaces (and then deletes) it.
    picked.name = image_.name;
    image_ = picked;
    redrawHeader();
}

// Drops the picture's content but not its name, so that save still hands the stored name to
// getCosData.
void AlbumViewPage::removePicture() {
    image_.path.clear();
    image_.bytes.reset();
    if (image_.source != ImgSource::net)
        image_.source = ImgSource::net;
    redrawHeader();
}

// Stores the album in a fixed order: checks that need no request, the question about unshelved
// goods, the picture, then the record. Each wait is followed by a test that the page is still
// there.
QCoro::Task<> AlbumViewPage::save() {
    // Set before the first wait and lowered when a step fails, so a second press during a save
    // does nothing. After a success it stays set, as the page closes.
    if (saving_)
        co_return;
    if (ids_.size() > kMaxGoods) {
        Toast::show(QStringLiteral("每个宣传册商品不能超过999个"));
        co_return;
    }
    // The save sends the complete goods list, so saving without the stored one would replace it
    // with only the goods picked since.
    if (idsFailed_) {
        Toast::show(QStringLiteral("宣传册货品没有加载成功，请刷新后再保存"));
        co_return;
    }
    const QPointer<AlbumViewPage> self(this);
    saving_ = true;
    // The check and the record use this one copy, even if goods are changed on the page during the
    // waits.
    const QList<int> ids = ids_;
    auto checking = MallBlockModel::albumHasUnshelved(ids);
    const bool unshelved = co_await checking;
    if (!self)
        co_return;
    bool force = false;
    if (unshelved) {
        auto asking = showConfirmDialog(
            QStringLiteral("所选货品存在未上架商品，不上架将无法显示在商城，是否立即上架相关货品？"));
        // A refusal does not stop the save; the album is then stored without putting the goods on
        // the shelf.
        force = co_await asking;
        if (!self)
            co_return;
    }
    // The picture is stored before the record names it.
    ImgData picture = image_;
    QStringList deleteList;
    CosUploadMap uploads;
    // Works on the copy, so image_ is unchanged if the upload or the save fails and the next try
    // starts from the same state.
    ImageUtils::getCosData(deleteList, picture, QStringLiteral("mall"), uploads);
    if (!uploads.isEmpty()) {
        auto storing = TencentCos::instance().uploadList(uploads);
        const bool stored = co_await storing;
        if (!self)
            co_return;
        if (!stored) {
            saving_ = false;
            co_return;
        }
    }
    using Json = nlohmann::ordered_json;
    // Made an array from the start, because a default Json is null and an empty album would be
    // sent as null instead of an empty list.
    Json idList = Json::array();
    for (int id : ids)
        idList.push_back(id);
    // An album opened without a block sends a null home_id, just as a new album sends a null id.
    const std::optional<int> homeId = block_ ? block_->id : std::nullopt;
    Json body{{"home_id", homeId ? Json(*homeId) : Json()},
              {"id", settings_.id ? Json(*settings_.id) : Json()},
              {"name", name_->text().toStdString()},
              {"caption", caption_->text().toStdString()},
              {"image", picture.name.toStdString()},
              {"style", settings_.style.value_or(0)},
              {"goods_cols", goodsCols()},
              {"goods_rows", goodsRows()},
              {"goods_id_list", std::move(idList)},
              {"force_shelves", force}};
    // The first argument is true for a new album, one that has no id yet.
    auto sending = MallBlockModel::saveAlbum(!settings_.id, std::move(body));
    const bool saved = co_await sending;
    if (!self)
        co_return;
    if (!saved) {
        // Nothing names the new picture: it goes again.
        if (!uploads.isEmpty()) {
            auto removing = TencentCos::instance().remove(uploads.names());
            co_await removing;
        }
        // Tested again, since taking the uploaded picture back was one more wait.
        if (self)
            saving_ = false;
        co_return;
    }
    settings_.image = picture.name;
    image_ = picture;
    // Old pictures go only now that the stored record no longer names them; a save that failed
    // earlier has left them in place. The page does not wait for this before it closes.
    if (!deleteList.isEmpty())
        (void)TencentCos::instance().remove(deleteList);
    Toast::show(QStringLiteral("保存成功！"));
    Routes::inst().back(true);
}
