/*
 * Lets the user pick, replace, preview and delete pictures in the caller's records, as one
 * thumbnail, one full-width picture or a wrapping list. Taps start coroutines that wait for a
 * sheet, a dialog or the platform picker, and each checks after the wait that its view still
 * exists. The record is changed first and refresh then sets up the child widgets from it, so the
 * widgets hold no state of their own that could disagree. A busy flag in each view refuses a
 * second pick while one is open.
 */
#include "widgets/media/select_image.h"

#include "util/env.h"
#include "util/image_utils.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/pressable.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/media/image_viewer.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/layout/wrap_layout.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kAddTile = 59049;
constexpr int kBadge = 59136;
constexpr int kSelectImageChevron = 59148;
const QString kDeleteAsset = QStringLiteral("delete");

bool isLeftRelease(QEvent *e) {
    return e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton;
}
bool isLeftPress(QEvent *e) {
    return e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton;
}

// A picture of the program's own as a button.
class AssetButton : public Pressable {
public:
    AssetButton(const QString &name, int size, std::function<void()> onTap, QWidget *parent)
        : Pressable(parent), image_(LoadImage::assetImage(name)), onTap_(std::move(onTap)) {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintPicture(p, QRectF(rect()), image_, BoxFit::contain, std::nullopt, &scaled_);
    }
    // Without a callback the button reports that it has no click.
    bool hasClick() const override { return bool(onTap_); }
    void click() override { call(onTap_); }

private:
    QImage image_;
    // Handed to paintPicture at each paint, so what it stores there lasts from one paint to the
    // next.
    QPixmap scaled_;
    std::function<void()> onTap_;
};

// The entries of the pick sheet; each closes the sheet with its source.
QWidget *pickSourceMenu() {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (const auto &[text, source] : {std::pair{QStringLiteral("拍照"), PickSource::camera},
                                       std::pair{QStringLiteral("从相册选择照片"), PickSource::gallery}}) {
        auto *b = new ExIconButton({.text = textView(text, TST::subtitle()),
                                    .padding = Insets::all(6)});
        // A plain variable for the lambda, since not every compiler can capture a structured
        // binding.
        const PickSource chosen = source;
        // The value given here is what the wait in openPickMenu receives.
        b->setOnPressed([b, chosen] { ModalRoute::closeOwn(b, chosen); });
        l->addWidget(b);
    }
    return box;
}

// The platform picker into a copy, so that a record gone meanwhile is never
// written; the copy comes back when a picture was chosen.
QCoro::Task<std::optional<ImgData>> pickCopy(ImgData current) {
    // The picker writes through a pointer to this coroutine's own parameter. That lives in the
    // coroutine frame until the end, so the address stays good across the wait.
    auto picking = ImageUtils::selectImage(&current);
    if (!co_await picking)
        co_return std::nullopt;
    co_return current;
}

// Only these four fields are taken over; any other field of the record keeps its value.
void takePick(ImgData &record, const ImgData &picked) {
    record.path = picked.path;
    record.source = picked.source;
    record.ext = picked.ext;
    record.bytes = picked.bytes;
}

// One pick of a view at a time, written into its record only while the view
// lives. None when the view is busy or went away, else whether a picture came.
QCoro::Task<std::optional<bool>> pickInto(QPointer<QWidget> view, bool *busy, ImgData *record) {
    if (*busy)
        co_return std::nullopt;
    *busy = true;
    auto picking = pickCopy(*record);
    const std::optional<ImgData> picked = co_await picking;
    // The flag lives inside the view, so once the view is destroyed neither it nor the record may
    // be touched. The record itself is not checked: its owner must keep it at least as long as the
    // view.
    if (!view)
        co_return std::nullopt;
    *busy = false;
    // A cancelled picker leaves the record as it was and returns false, which is not the same as
    // none.
    if (picked)
        takePick(*record, *picked);
    co_return picked.has_value();
}

} // namespace

bool holdsPicture(const ImgData &img) { return !img.path.isEmpty() || img.bytes.has_value(); }

void setPicture(LoadImage *view, LoadImageArgs a) {
    const LoadImageArgs &now = view->args();
    // Just these eight fields are compared. A caller that starts to vary another field must have
    // it added here, or a change of that field alone would never reach the view.
    if (a.path == now.path && a.source == now.source && a.bytes == now.bytes && a.style == now.style
        && a.width == now.width && a.height == now.height && a.fit == now.fit && a.radius == now.radius)
        return;
    view->setArgs(std::move(a));
}

// The path wins over the bytes. A record with a path and source net gets the style; the same path
// from another source leaves it unset. A record with bytes alone is drawn as bytes whatever its
// source says, and one with neither gives the default arguments.
LoadImageArgs pictureArgs(const ImgData &img, const QString &style) {
    LoadImageArgs a;
    if (!img.path.isEmpty()) {
        a.source = img.source;
        a.path = img.path;
        if (img.source == ImgSource::bytes)
            a.bytes = img.bytes;
        if (img.source == ImgSource::net)
            a.style = style;
    } else if (img.bytes) {
        a.source = ImgSource::bytes;
        a.bytes = img.bytes;
    }
    return a;
}

// ---- SelectImage ----

SelectImage::SelectImage(ImgData *image, SelectImageArgs args, QWidget *parent)
    : QWidget(parent), image_(image), args_(std::move(args)) {
    auto *row = new QHBoxLayout(this);
    // Room above for the badge, which reaches over the thumbnail's top edge.
    row->setContentsMargins(0, kBadgeSize / 2, 0, 0);
    row->setSpacing(0);
    if (args_.title) {
        auto *titleBox = new QWidget;
        titleBox->setFixedWidth(int(std::lround(args_.titleWidth)));
        auto *tl = new QHBoxLayout(titleBox);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->addWidget(args_.title);
        row->addWidget(titleBox, 0, Qt::AlignVCenter);
    }
    thumbnail_ = new LoadImage({});
    row->addWidget(thumbnail_, 0, Qt::AlignVCenter);

    empty_ = new QWidget;
    auto *el = new QHBoxLayout(empty_);
    el->setContentsMargins(0, 0, 0, 0);
    if (args_.placeholder) {
        // The placeholder lets the mouse through, so the tap lands on the box around it, where the
        // event filter opens the pick menu. The add icon takes its own press, which is why the box
        // is filtered only with a placeholder.
        args_.placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
        el->addWidget(args_.placeholder);
    } else {
        el->addWidget(new ExIconButton({.icon = kAddTile,
                                        .text = nullptr,
                                        .onPressed = [this] { (void)openPickMenu(); },
                                        .padding = Insets{0, 5, 0, 5},
                                        .iconSize = 60,
                                        .color = KitColor::secondaryText()}));
    }
    row->addWidget(empty_, 0, Qt::AlignVCenter);

    // An empty slot holds the badge's place in the row. The badge itself is a child of the whole
    // widget and outside the layout, because it has to overlap the thumbnail; placeBadge works out
    // its position from the slot.
    badgeSlot_ = new QWidget;
    badgeSlot_->setFixedSize(kBadgeSize, kBadgeSize);
    row->addWidget(badgeSlot_, 0, Qt::AlignVCenter);
    badge_ = new ExIconButton({.icon = kBadge,
                               .text = nullptr,
                               .onPressed = [this] { (void)askDelete(); },
                               .padding = Insets{},
                               .iconSize = kBadgeSize,
                               .color = KitColor::positive()},
                              this);
    badge_->setFixedSize(kBadgeSize, kBadgeSize);
    badge_->setObjectName(QStringLiteral("deleteBadge"));

    // Takes the spare width, which keeps the picture at the left and pushes the change button to
    // the right end.
    row->addStretch(1);
    change_ = new ExIconButton({.icon = kSelectImageChevron,
                                .text = textView(QStringLiteral("更换"), TST::caption()),
                                .onPressed = [this] { (void)openPickMenu(); },
                                .padding = Insets{15, 15, 0, 15},
                                .iconPadding = Insets{},
                                .iconSize = 20,
                                .iconColor = KitColor::idleIcon()});
    change_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    change_->setObjectName(QStringLiteral("changeButton"));
    row->addWidget(change_, 0, Qt::AlignVCenter);
    // Watched only once every child exists.
    thumbnail_->installEventFilter(this);
    badgeSlot_->installEventFilter(this);
    if (args_.placeholder)
        empty_->installEventFilter(this);
    refresh();
}

void SelectImage::refresh() {
    const bool has = holdsPicture(*image_);
    // A record with bytes but no path shows its thumbnail without the badge and the change button.
    const bool named = !image_->path.isEmpty();
    if (has) {
        LoadImageArgs a = pictureArgs(*image_, args_.urlSuffix.value_or(QString::fromLatin1(ImageUtils::kThumb200)));
        a.width = args_.width;
        a.height = args_.height;
        a.fit = BoxFit::cover;
        a.radius = 6;
        setPicture(thumbnail_, std::move(a));
    }
    thumbnail_->setVisible(has);
    empty_->setVisible(!has);
    badgeSlot_->setVisible(named);
    badge_->setVisible(named);
    change_->setVisible(args_.showChange && named);
    placeBadge();
    // The badge and the thumbnail are siblings that overlap, so the badge has to be on top to be
    // seen and pressed.
    badge_->raise();
}

// Left by width / 3.5 and up by height / 2 from its place in the row.
void SelectImage::placeBadge() {
    const QRect slot = badgeSlot_->geometry();
    // With an 80 by 80 picture and the 26 by 26 slot at (80, 40), x is 80 - 23 = 57. The slot's
    // centre is at 52, so y is 52 - 13 - 40 = -1, which the maximum lifts to 0, the widget's top
    // edge.
    const int x = slot.x() - int(std::lround(args_.width / 3.5));
    const int y = slot.center().y() - kBadgeSize / 2 - int(std::lround(args_.height / 2));
    badge_->move(x, std::max(0, y));
}

bool SelectImage::eventFilter(QObject *watched, QEvent *event) {
    // The row is laid out after refresh has run, so the first position comes from old geometry.
    // The badge follows its slot here each time the layout moves or resizes it.
    if (watched == badgeSlot_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeBadge();
    } else if (watched == thumbnail_ || watched == empty_) {
        // Returning true ends the press here, so it does not travel on to the widgets behind.
        if (isLeftPress(event))
            return true;
        if (isLeftRelease(event)) {
            if (watched == empty_)
                (void)openPickMenu();
            else if (args_.canPreview && holdsPicture(*image_))
                (void)showImageViewer({*image_});
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Taps drop the returned task and the coroutine runs on by itself, so the view can be destroyed
// during any of the waits below.
QCoro::Task<> SelectImage::openPickMenu() {
    if (busy_)
        co_return;
    if (ENV::isDesktopApp) {
        auto picking = pick(PickSource::gallery);
        co_await picking;
        co_return;
    }
    QPointer<SelectImage> self(this);
    // Held while the sheet is open, so that a second tap does not open another one.
    busy_ = true;
    auto sheet = showBottomScrollSheet<PickSource>(pickSourceMenu(), Insets{10, 20, 10, 10});
    const std::optional<PickSource> source = co_await sheet;
    if (!self)
        co_return;
    // Released before the pick, because pickInto gives up at once when it finds the flag set.
    busy_ = false;
    // A sheet closed without a choice gives no source, and the record stays as it was.
    if (source) {
        auto picking = pick(*source);
        co_await picking;
    }
}

// The platform pickers here take neither the source nor the size: the desktop
// picker offers files, and the phone layout goes to the same picker.
QCoro::Task<> SelectImage::pick(PickSource) {
    auto picking = pickInto(this, &busy_, image_);
    const std::optional<bool> picked = co_await picking;
    // None can mean that the view is gone, so this return has to come before any member is used.
    if (!picked || !*picked)
        co_return;
    // The callback may destroy this view and args_ with it. The local copy keeps the function
    // alive until it returns, and nothing of the view is used after the call.
    const auto onChanged = args_.onChanged;
    refresh();
    if (onChanged)
        onChanged(*image_);
}

QCoro::Task<> SelectImage::askDelete() {
    if (busy_)
        co_return;
    QPointer<SelectImage> self(this);
    // The flag also covers the question, so no pick can change the record while the user is
    // deciding.
    busy_ = true;
    auto asking = showConfirmDialog(QStringLiteral("确认删除图片吗？"));
    const bool yes = co_await asking;
    if (!self)
        co_return;
    busy_ = false;
    if (!yes)
        co_return;
    image_->path.clear();
    // Copied for the same reason as in pick: the callback may destroy the view that holds it.
    const auto onDelete = args_.onDelete;
    refresh();
    if (onDelete)
        onDelete();
}

// ---- SelectFullWidthImage ----

SelectFullWidthImage::SelectFullWidthImage(ImgData *image, QWidget *parent) : QWidget(parent), image_(image) {
    // There is no layout here. The children are positioned by place, since the delete button
    // overlaps the picture's corner.
    picture_ = new LoadImage({}, this);
    empty_ = new ExIconButton({.icon = kAddTile,
                               .text = nullptr,
                               .onPressed = [this] { (void)pick(); },
                               .iconSize = 80,
                               .color = KitColor::secondaryText()},
                              this);
    empty_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    delete_ = new AssetButton(kDeleteAsset, 24,
                              [this] {
                                  image_->path.clear();
                                  refresh();
                              },
                              this);
    delete_->setObjectName(QStringLiteral("deleteButton"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // sizePolicy returns a copy, so the flag counts only once the policy is set again.
    QSizePolicy p = sizePolicy();
    p.setHeightForWidth(true);
    setSizePolicy(p);
    picture_->installEventFilter(this);
    refresh();
}

void SelectFullWidthImage::refresh() {
    const bool has = holdsPicture(*image_);
    picture_->setVisible(has);
    // As with the thumbnail, a record with bytes but no path offers no delete button.
    delete_->setVisible(has && !image_->path.isEmpty());
    empty_->setVisible(!has);
    place();
    // The height depends on whether there is a picture, so the surrounding layout has to ask for
    // it again.
    updateGeometry();
}

void SelectFullWidthImage::place() {
    if (holdsPicture(*image_)) {
        LoadImageArgs a = pictureArgs(*image_, QString::fromLatin1(ImageUtils::kWebp));
        // The picture leaves room for the overhang on the right and above. In a widget 400 wide it
        // is 388 wide and starts at y = 12; the delete button, 24 by 24, then sits at (376, 0),
        // with its middle on the picture's corner at (388, 12).
        a.width = std::max(1, width() - kOverhang);
        a.fit = BoxFit::fitWidth;
        setPicture(picture_, std::move(a));
        picture_->move(0, kOverhang);
        delete_->move(width() - delete_->width(), 0);
        delete_->raise();
    }
    // No layout sizes the icon, so it gets its hint by hand, even while it is hidden.
    empty_->resize(empty_->sizeHint());
    empty_->move(0, 0);
}

// The result has to agree with place, so the same overhang is taken off the width and added to the
// height. For a width of 400 the picture is fitted to 388; a fitted height of 291 then gives 303.
int SelectFullWidthImage::heightForWidth(int width) const {
    if (!holdsPicture(*image_))
        return empty_->sizeHint().height();
    const QImage &shown = picture_->picture();
    // While the view has no picture to show, the size of the placeholder gives the height.
    const QSizeF natural = shown.isNull() ? QSizeF(LoadImage::placeholder().size()) : QSizeF(shown.size());
    const int w = std::max(1, width - kOverhang);
    return kOverhang + int(std::lround(fittedSize(natural, w, std::nullopt).height()));
}

QSize SelectFullWidthImage::sizeHint() const {
    // At least 200 wide; the height comes from heightForWidth, so that both answers agree.
    const int w = std::max(200, empty_->sizeHint().width());
    return QSize(w, heightForWidth(w));
}

// The picture's width follows the widget's. When only the height changes the arguments stay equal,
// and setPicture does not set them again.
void SelectFullWidthImage::resizeEvent(QResizeEvent *) { place(); }

bool SelectFullWidthImage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == picture_) {
        if (isLeftPress(event))
            return true;
        if (isLeftRelease(event)) {
            (void)pick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Redrawn whatever the outcome.
QCoro::Task<> SelectFullWidthImage::pick() {
    auto picking = pickInto(this, &busy_, image_);
    const std::optional<bool> picked = co_await picking;
    // None can mean that the view is gone, and refresh must not run then.
    if (picked)
        refresh();
}

// ---- SelectImageList ----

// One photo of the list: the thumbnail, and the badge over its top right corner.
class ImageCell : public Pressable {
public:
    static constexpr int kOverhang = 4;
    static constexpr int kBadge = 16;
    static constexpr int kGap = 5;

    ImageCell(std::function<void(ImageCell *)> onTap, std::function<void(ImageCell *)> onDelete, QWidget *parent)
        : Pressable(parent), onTap_(std::move(onTap)) {
        const int side = SelectImageList::kThumb;
        // With a side of 34 the cell is 39 by 38. The thumbnail sits at (0, 4) and the badge at x
        // = 34 + 4 - 16 = 22, so it spans 22 to 38 and reaches 4 past the picture on the right and
        // above.
        setFixedSize(side + kGap, side + kOverhang);
        thumb = new LoadImage({}, this);
        // Lets the tap through to the cell, which is the one that handles the click.
        thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
        thumb->move(0, kOverhang);
        badge = new AssetButton(kDeleteAsset, kBadge, [this, onDelete] { onDelete(this); }, this);
        badge->move(side + kOverhang - kBadge, 0);
    }
    LoadImage *thumb;
    QWidget *badge;
    // An index into the caller's list, not among the cells; -1 while the cell is out of use.
    int photoIndex = -1;

protected:
    // Only the picture opens the viewer; the rest of the cell is the badge's room.
    QRect pressRect() const override { return thumb->geometry(); }
    bool hasClick() const override { return bool(onTap_); }
    void click() override { onTap_(this); }

private:
    std::function<void(ImageCell *)> onTap_;
};

SelectImageList::SelectImageList(QList<ImgData> *photos, bool readOnly, QWidget *parent)
    : QWidget(parent), photos_(photos), readOnly_(readOnly) {
    auto *wrap = new WrapLayout(0, 0, this);
    wrap->setContentsMargins(0, 0, 0, 0);
    addBox_ = new QWidget;
    // As large as a cell, with the button lowered by the overhang, so that the add icon lines up
    // with the thumbnails.
    addBox_->setFixedSize(kThumb + ImageCell::kGap, kThumb + ImageCell::kOverhang);
    add_ = new ExIconButton({.icon = kAddTile,
                             .text = nullptr,
                             .onPressed = [this] { (void)add(); },
                             .enabled = !readOnly,
                             .padding = Insets{},
                             .iconSize = double(kThumb),
                             .color = KitColor::secondaryText()},
                            addBox_);
    add_->setGeometry(0, ImageCell::kOverhang, kThumb, kThumb);
    add_->setObjectName(QStringLiteral("addButton"));
    wrap->addWidget(addBox_);
    refresh();
}

// Deleted photos stay in the list without a path, so positions on screen and in the list drift
// apart. With five records of which 1 and 3 hold no picture, the result is 0, 2, 4.
QList<int> SelectImageList::shownIndexes() const {
    QList<int> out;
    for (int i = 0; i < photos_->size(); ++i)
        if (holdsPicture((*photos_)[i]))
            out.append(i);
    return out;
}

// Makes cells until the asked one exists. Their callbacks look up the photo through photoIndex at
// the time of the tap, since a cell is given other photos later.
ImageCell *SelectImageList::cell(int shown) {
    while (cells_.size() <= shown) {
        auto *c = new ImageCell(
            [this](ImageCell *tapped) {
                const QList<int> indexes = shownIndexes();
                QList<ImgData> pictures;
                for (int i : indexes)
                    pictures.append((*photos_)[i]);
                // The viewer gets only the shown photos, so the list index becomes a position
                // among them: with 0, 2 and 4 shown, a tap on photo 4 opens position 2.
                const auto at = indexes.indexOf(tapped->photoIndex);
                if (at >= 0)
                    (void)showImageViewer(pictures, int(at));
            },
            [this](ImageCell *pressed) {
                // The caller may have shortened the list since the last refresh, so the stored
                // index is checked before use.
                if (pressed->photoIndex < 0 || pressed->photoIndex >= photos_->size())
                    return;
                // The record stays in the list: the saving code deals with removed pictures.
                (*photos_)[pressed->photoIndex].path.clear();
                refresh();
            },
            this);
        // Cells go before the add button.
        layout()->removeWidget(addBox_);
        layout()->addWidget(c);
        layout()->addWidget(addBox_);
        cells_.append(c);
    }
    return cells_[shown];
}

// A cell that is hidden now is still returned; null comes only for an index past the cells made so
// far.
LoadImage *SelectImageList::thumbnail(int shown) const { return shown < cells_.size() ? cells_[shown]->thumb : nullptr; }

QWidget *SelectImageList::deleteBadge(int shown) const {
    return shown < cells_.size() ? cells_[shown]->badge : nullptr;
}

void SelectImageList::refresh() {
    const QList<int> shown = shownIndexes();
    for (int i = 0; i < shown.size(); ++i) {
        ImageCell *c = cell(i);
        // Cells are filled from the front. When 0, 1, 2 are shown and photo 1 is deleted, the
        // second cell takes photo 2 and the third one hides.
        c->photoIndex = shown[i];
        LoadImageArgs a = pictureArgs((*photos_)[shown[i]], QString::fromLatin1(ImageUtils::kThumb200));
        a.width = kThumb;
        a.height = kThumb;
        a.fit = BoxFit::cover;
        a.radius = 6;
        setPicture(c->thumb, std::move(a));
        c->badge->setVisible(!readOnly_);
        c->show();
    }
    // Cells beyond stay for later and only hide.
    for (qsizetype i = shown.size(); i < cells_.size(); ++i) {
        cells_[i]->photoIndex = -1;
        cells_[i]->hide();
    }
    // The limit stops only the adding: a longer list from the caller is still shown in full.
    addBox_->setVisible(shown.size() < kMaxShown);
    updateGeometry();
}

QCoro::Task<> SelectImageList::add() {
    if (busy_ || readOnly_)
        co_return;
    QPointer<SelectImageList> self(this);
    busy_ = true;
    // With four photos shown, the picker is asked for at most two.
    const int allowance = kMaxShown - int(shownIndexes().size());
    auto picking = ImageUtils::selectMultiImage(allowance);
    QList<ImgData> picked = co_await picking;
    // When the view is gone the picked photos are dropped and the caller's list is not touched.
    if (!self)
        co_return;
    busy_ = false;
    // Never past the limit, whatever the picker handed back or what changed meanwhile.
    const int room = std::max(0, kMaxShown - int(shownIndexes().size()));
    // New photos go to the end. Records without a picture are neither reused nor counted, so the
    // list itself can grow longer than the limit.
    for (qsizetype i = 0; i < picked.size() && i < room; ++i)
        photos_->append(picked[i]);
    refresh();
}
