/*
 * Edits one picture carousel: its style, its aspect ratio and its pictures, with a live preview.
 * The setters change settings_ or images_, and redraw then passes both to the preview and builds
 * the style buttons and picture tiles anew. save uploads new pictures first, stores the block next
 * and deletes dropped pictures last, so stored files go only once no stored block needs them.
 * While saving_ is set, further calls of save and deleteWhole return at once.
 */
#include "pages/mall/view/swiper_view_page.h"

#include "forms/login/login_parts.h"
#include "model/mall_model.h"
#include "pages/mall/widgets/mall_previews.h"
#include "util/firm.h"
#include "util/tencent_cos.h"
#include "util/mall_theme.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/media/select_image.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace swiper_view_page {
namespace {
constexpr int kFullIcon = 58994;
constexpr int kCardIcon = 59195;
// At this count redraw leaves out the add tile. save checks it again, since the settings passed in
// may already hold more pictures.
constexpr int kMaxPictures = 6;
constexpr int kTilesInRow = 4;
} // namespace
} // namespace swiper_view_page

using namespace swiper_view_page;

// The order is the order of the choices on screen, and both ratioIndex and setRatio go by
// position. The numbers are stored and later compared exactly: 1:3 is 0.33 here, and with a finer
// value blocks saved as 0.33 would no longer be recognised.
const QList<std::pair<QString, double>> &SwiperViewPage::ratios() {
    static const QList<std::pair<QString, double>> list{
        {QStringLiteral("1:3"), 0.33}, {QStringLiteral("1:2"), 0.5}, {QStringLiteral("3:4"), 0.75}, {QStringLiteral("1:1"), 1.0}};
    return list;
}

// Looks through the first three and falls back to the last: 0.5 gives 1, while 0.6 or no ratio
// gives 3. The fallback only sets the shown choice; settings_ keeps its value until another one is
// picked.
int SwiperViewPage::ratioIndex(std::optional<double> ratio) {
    for (int i = 0; i < 3; ++i)
        if (ratio && *ratio == ratios()[i].second)
            return i;
    return 3;
}

// loaded_ is copied from settings_, so settings_ must be declared first in the class. It keeps the
// block as it was at opening, which deleteWhole needs after edits. From here on images_ is the
// working list, and the imageList in settings_ lags behind until save rebuilds it.
SwiperViewPage::SwiperViewPage(MallSwiperEntity settings, std::optional<MallHomeData> block, QWidget *parent)
    : InfoPageState(parent), settings_(std::move(settings)), loaded_(settings_), block_(std::move(block)) {
    setObjectName(QStringLiteral("SwiperViewPage"));
    for (const auto &img : settings_.imageList)
        images_ << ImgData::fromName(img.imageUrl.value_or(QString()));
}

QList<QWidget *> SwiperViewPage::buildHeaderActions() {
    auto *tick = new ExIconButton({.icon = kSaveIcon,
                                   .text = nullptr,
                                   .onPressed = [this] { (void)save(); },
                                   .iconSize = 22,
                                   .color = ThemeColor::titleText(),
                                   .tooltip = QStringLiteral("热键【Alt+S】")});
    tick->setObjectName(QStringLiteral("saveButton"));
    save_ = tick;
    return {tick, login_parts::closeButton(this)};
}

QWidget *SwiperViewPage::buildBody() {
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(10, 10, 10, 20);
    col->setSpacing(10);
    col->addWidget(textView(QStringLiteral("效果预览"), TextStyle{.fontSize = 11, .color = ThemeColor::hint()}));
    auto *frame = new QWidget;
    auto *fl = new QVBoxLayout(frame);
    fl->setContentsMargins(8, 8, 8, 8);
    preview_ = new MallSwiperWidget(settings_, images_, true);
    fl->addWidget(preview_);
    col->addWidget(frame);

    auto *styleRow = new QHBoxLayout;
    auto *styleTitle = textView(QStringLiteral("样式"), TST::normalPrimaryBold().merged({.color = ThemeColor::text()}));
    styleTitle->setFixedWidth(50);
    styleRow->addWidget(styleTitle, 0, Qt::AlignVCenter);
    const QPointer<SwiperViewPage> self(this);
    // Left empty here; redraw puts the two style buttons in.
    styleBox_ = new QWidget;
    auto *sb = new QHBoxLayout(styleBox_);
    sb->setContentsMargins(0, 0, 0, 0);
    styleRow->addWidget(styleBox_, 0, Qt::AlignVCenter);
    styleRow->addStretch();
    col->addLayout(styleRow);

    QStringList items;
    for (const auto &[text, value] : ratios())
        items << text;
    auto *ratioTitle = textView(QStringLiteral("高宽比"), TST::normalPrimaryBold().merged({.color = ThemeColor::text()}));
    ratioList_ = new CheckBoxList({.items = items,
                                   .selectIndex = ratioIndex(settings_.ratio),
                                   .onChanged = [self](const QList<int> &chosen) {
                                       // An empty choice leaves the ratio as it was.
                                       if (self && !chosen.isEmpty())
                                           self->setRatio(chosen.first());
                                   },
                                   .textStyle = TextStyle{.fontSize = 13, .color = ThemeColor::text()},
                                   .title = ratioTitle,
                                   .titleWidth = 48});
    ratioList_->setObjectName(QStringLiteral("ratioList"));
    col->addWidget(ratioList_);

    const TextStyle bold = TST::normalPrimaryBold().merged({.color = ThemeColor::text()});
    col->addWidget(new SuperRichText({{QStringLiteral("┋"), bold}}, QStringLiteral("┋包含图片┋（1~6张）"),
                                     {.style = TextStyle{.fontSize = 11, .color = ThemeColor::hint()}}));
    tileRow_ = new QGridLayout;
    tileRow_->setHorizontalSpacing(16);
    tileRow_->setVerticalSpacing(SelectImage::kBadgeSize / 2 + 4);
    tileRow_->setContentsMargins(0, SelectImage::kBadgeSize / 2, 0, 0);
    tileRow_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Tiles use columns 0 to 3. The empty column after them takes the spare width, so the tiles
    // stay packed to the left.
    tileRow_->setColumnStretch(kTilesInRow, 1);
    col->addLayout(tileRow_);

    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ThemeColor::divider());
    line->setPalette(pal);
    col->addSpacing(10);
    col->addWidget(line);
    // A block without an id has not been stored yet, so there is nothing to delete; deleteWhole
    // makes the same check.
    if (block_ && block_->id) {
        auto *del = new ExIconButton({.text = textView(QStringLiteral("删除整个轮播图"), TST::body()),
                                      .onPressed = [self] { if (self) self->deleteWhole(); },
                                      .height = 40,
                                      .backgroundColor = ThemeColor::card(),
                                      .borderRadius = Radii::all(9)});
        del->setObjectName(QStringLiteral("deleteWhole"));
        delete_ = del;
        col->addWidget(del);
    }
    col->addStretch();
    // Has to come last, as redraw uses preview_, styleBox_ and tileRow_; this call makes the first
    // buttons and tiles.
    redraw();
    return body;
}

void SwiperViewPage::setStyle(int style) {
    settings_.style = style;
    // the button pressed is rebuilt: after its handler has returned
    QTimer::singleShot(0, this, [this] { redraw(); });
}

// Takes a position in ratios(), not a ratio: 2 stores 0.75, and -1 or 4 is ignored. It can redraw
// at once, because redraw leaves the ratio list alone, unlike the style buttons.
void SwiperViewPage::setRatio(int index) {
    if (index < 0 || index >= ratios().size())
        return;
    settings_.ratio = ratios()[index].second;
    redraw();
}

// Only a picture that came from storage is noted for deletion; one picked here has not been
// uploaded. The file itself goes after a successful save, so closing the page without saving keeps
// it. The later pictures move up by one, and the redraw gives their tiles the new positions.
void SwiperViewPage::removeAt(int index) {
    if (index < 0 || index >= images_.size())
        return;
    const ImgData gone = images_.takeAt(index);
    if (gone.source == ImgSource::net && !gone.name.isEmpty())
        removed_ << gone.name;
    redraw();
}

void SwiperViewPage::redraw() {
    if (!tileRow_)
        return;
    // A block without a style counts as style 0 here, though the setting itself stays unset.
    const int style = settings_.style.value_or(0);
    const QColor grey = MallColor::styleOff();
    const QPointer<SwiperViewPage> me(this);
    // Both are null on the first run, where delete does nothing. Later they go at once, so redraw
    // must not be called from inside a style button's own handler.
    delete style0_;
    delete style1_;
    style0_ = new ExIconButton({.icon = kFullIcon, .text = nullptr, .onPressed = [me] { if (me) me->setStyle(0); },
                                .iconSize = 28, .color = style == 0 ? RGB::primary : grey});
    style0_->setObjectName(QStringLiteral("style0"));
    style1_ = new ExIconButton({.icon = kCardIcon, .text = nullptr, .onPressed = [me] { if (me) me->setStyle(1); },
                                .iconSize = 28, .color = style == 1 ? RGB::primary : grey});
    style1_->setObjectName(QStringLiteral("style1"));
    style0_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    style1_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    styleBox_->layout()->addWidget(style0_);
    styleBox_->layout()->addWidget(style1_);
    preview_->setData(settings_, images_);

    // Tiles hold pointers into the list: they are built again after every change.
    for (QWidget *t : tiles_)
        t->deleteLater();
    tiles_.clear();
    if (addTile_)
        addTile_->deleteLater();
    addTile_ = nullptr;
    // Deletes the layout items only; the tiles themselves go through deleteLater above. Without
    // this the new tiles would share cells with the old items.
    while (tileRow_->count() > 0)
        delete tileRow_->takeAt(0);
    const QPointer<SwiperViewPage> self(this);
    for (int i = 0; i < images_.size(); ++i) {
        auto *tile = new SelectImage(&images_[i], {.width = 70, .height = 70,
                                                   .onDelete = [self, i] {
                                                       // after the tile's own handler has returned
                                                       QTimer::singleShot(0, self, [self, i] { if (self) self->removeAt(i); });
                                                   },
                                                   .canPreview = true});
        tile->setObjectName(QStringLiteral("pictureTile%1").arg(i));
        tiles_ << tile;
        // With four in a row, picture 5 lands in row 1, column 1.
        tileRow_->addWidget(tile, i / kTilesInRow, i % kTilesInRow);
    }
    if (images_.size() < kMaxPictures) {
        // Cleared each time, so the add tile does not come back showing the picture picked last.
        adding_ = ImgData{};
        adding_.source = ImgSource::file;
        auto *add = new SelectImage(&adding_, {.width = 70, .height = 70,
                                               .onChanged = [self](const ImgData &picked) {
                                                   if (!self)
                                                       return;
                                                   // The timer runs after this handler has returned,
                                                   // when the reference may no longer hold, so it gets
                                                   // a copy.
                                                   const ImgData img = picked;
                                                   QTimer::singleShot(0, self, [self, img] {
                                                       if (!self)
                                                           return;
                                                       self->images_ << img;
                                                       self->redraw();
                                                   });
                                               }});
        add->setObjectName(QStringLiteral("addTile"));
        addTile_ = add;
        // The add tile follows the last picture: with four pictures it starts row 1, column 0.
        const int at = int(images_.size());
        tileRow_->addWidget(add, at / kTilesInRow, at % kTilesInRow);
    }
}

// Runs in three steps: name and collect the new pictures, upload them, store the block. A failure
// in either of the last two clears saving_ and leaves settings_ and images_ as they were, so the
// user can press save again.
QCoro::Task<> SwiperViewPage::save() {
    if (saving_)
        co_return;
    if (images_.isEmpty()) {
        Toast::show(QStringLiteral("轮播图为空，不能保存"));
        co_return;
    }
    if (images_.size() > kMaxPictures) {
        Toast::show(QStringLiteral("轮播图图片最多不超过6张"));
        co_return;
    }
    const QPointer<SwiperViewPage> self(this);
    saving_ = true;
    // The body is built from a copy: the editor's settings stay as they are until the save holds.
    MallSwiperEntity body = settings_;
    body.imageList.clear();
    CosUploadMap uploads;
    // For firm 12 this gives mall/12/, and mall/0/ when no firm id is set.
    const QString folder = QStringLiteral("mall/") + QString::number(Firm::data.firmId.value_or(0)) + u'/';
    for (const ImgData &img : images_) {
        // A stored picture keeps its name. A new one gets the folder, a fresh UUID and its
        // extension, so an upload does not overwrite a stored file, and a second try uses new
        // names.
        QString name = img.name;
        if (img.source != ImgSource::net) {
            name = folder + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + img.ext;
            if (img.source == ImgSource::bytes && img.bytes)
                uploads.insert(name, *img.bytes);
            else
                uploads.insert(name, img.path);
        }
        MallSwiperImageList entry;
        entry.imageUrl = name;
        body.imageList << entry;
    }
    // With no new pictures the upload is skipped and the block is stored directly.
    if (!uploads.isEmpty()) {
        const bool stored = co_await TencentCos::instance().uploadList(uploads);
        if (!self)
            co_return;
        if (!stored) {
            saving_ = false;
            co_return;
        }
    }
    // Without a stored block there is no id to pass, and the status starts as 1. An existing block
    // keeps its own status.
    const std::optional<int> blockId = block_ && block_->id ? block_->id : std::nullopt;
    const int status = block_ ? block_->status.value_or(1) : 1;
    const bool saved = co_await MallModel::saveSwiper(blockId, status, body);
    if (!self)
        co_return;
    if (!saved) {
        // The block was not stored, so the files just uploaded are taken back. Whether that works
        // changes nothing for the user, hence the unused result.
        if (!uploads.isEmpty()) {
            const bool removed = co_await TencentCos::instance().remove(uploads.names());
            Q_UNUSED(removed);
        }
        if (self)
            saving_ = false;
        co_return;
    }
    // saving_ stays set from here on, as the page is about to close, and a further press of save
    // is turned away.
    settings_ = body;
    // Until this point the stored block still named these files. The deletion is not awaited, so
    // the page closes without waiting for it.
    if (!removed_.isEmpty())
        TencentCos::instance().remove(removed_);
    Toast::show(QStringLiteral("保存成功！"));
    Routes::inst().back(true);
}

QCoro::Task<> SwiperViewPage::deleteWhole() {
    if (!block_ || !block_->id || saving_)
        co_return;
    const QPointer<SwiperViewPage> self(this);
    const bool yes = co_await showConfirmDialog(QStringLiteral("确认删除当前轮播图？"));
    if (!self || !yes)
        co_return;
    // Set only after the question is answered yes, so answering no leaves the page as it was. It
    // holds off save while the request is out.
    saving_ = true;
    const bool ok = co_await MallModel::setWidgetStatus(*block_->id, 2);
    if (!self)
        co_return;
    saving_ = false;
    if (!ok)
        co_return;
    QStringList names;
    // Goes by the block as loaded, not by images_: a picture removed in the editor but never saved
    // is still stored and has to go too, while one picked here has no stored file. Empty names are
    // left out.
    for (const auto &img : loaded_.imageList)
        if (!img.imageUrl.value_or(QString()).isEmpty())
            names << *img.imageUrl;
    if (!names.isEmpty())
        TencentCos::instance().remove(names);
    Routes::inst().back(true);
}
