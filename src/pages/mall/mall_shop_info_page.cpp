/*
 * Edits one shop record through four text controllers and a picture. loadData copies the stored
 * record into shop_, the controllers and image_; save builds a new record from them, uploads a new
 * picture first, sends the record, and only then makes it the page's own state. saving_ spans the
 * whole of save, including its dialog, and every exit that leaves the page alive has to clear it.
 * block_ tells the two uses apart: with a block the page has a close button and returns true after
 * a save, without one it stays open.
 */
#include "pages/mall/mall_shop_info_page.h"

#include "forms/login/login_parts.h"
#include "model/mall_block_model.h"
#include "util/image_utils.h"
#include "util/tencent_cos.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/media/select_image.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

// The controllers are children of the page and exist before any editor does, so loadData can fill
// them whether or not the body has been built.
MallShopInfoPage::MallShopInfoPage(std::optional<MallHomeData> block, QWidget *parent)
    : InfoPageState(parent), block_(std::move(block)), name_(new TextController(QString(), this)),
      tel_(new TextController(QString(), this)), profile_(new TextController(QString(), this)),
      address_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("MallShopInfoPage"));
}

QList<QWidget *> MallShopInfoPage::buildHeaderActions() {
    const QPointer<MallShopInfoPage> self(this);
    auto *save = login_parts::saveButton([self] {
        if (self)
            (void)self->save();
    });
    save_ = save;
    if (!block_)
        return {save};
    return {save, login_parts::closeButton(this)};
}

QCoro::Task<> MallShopInfoPage::loadData() {
    const QPointer<MallShopInfoPage> self(this);
    auto loading = MallBlockModel::getShopInfo();
    const ShopInfoLoad got = co_await loading;
    if (!self)
        co_return;
    // On failure the fields stay as they are and loaded_ is false, which blocks save.
    loaded_ = got.loaded;
    if (!loaded_)
        co_return;
    // The whole record is kept, not just the fields shown, because save starts from it.
    shop_ = got.shop;
    name_->setText(shop_.name.value_or(QString()));
    tel_->setText(shop_.tel.value_or(QString()));
    profile_->setText(shop_.profile.value_or(QString()));
    address_->setText(shop_.address.value_or(QString()));
    const QString image = shop_.shopImage.value_or(QString());
    image_ = image.isEmpty() ? ImgData{} : ImgData::fromName(image);
    // The view is null until buildBody has run; a view built later starts from image_ as already
    // set.
    if (pictureView_)
        pictureView_->refresh();
}

QWidget *MallShopInfoPage::buildBody() {
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(10, 10, 10, 20);
    col->setSpacing(8);
    const auto field = [](const QString &label, TextController *controller, int maxLength, int lines,
                          std::optional<double> height, const char *name) {
        auto *e = new ItemEditor({.title = textView(label, TST::body()),
                                  .height = height,
                                  .controller = controller,
                                  .maxLength = maxLength,
                                  .maxLines = lines});
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    col->addWidget(field(QStringLiteral("店铺名称"), name_, 200, 1, std::nullopt, "nameEditor"));
    col->addWidget(field(QStringLiteral("联系电话"), tel_, 100, 1, std::nullopt, "telEditor"));
    auto *pictureRow = new QHBoxLayout;
    auto *pictureLabel = textView(QStringLiteral("店铺图片"), TST::body());
    pictureLabel->setFixedWidth(80);
    pictureRow->addWidget(pictureLabel, 0, Qt::AlignTop);
    // The view works on image_ through this pointer, so image_ must stay a member at a fixed
    // place, and code that assigns to it calls refresh afterwards.
    pictureView_ = new SelectFullWidthImage(&image_);
    pictureView_->setObjectName(QStringLiteral("shopPicture"));
    // its height follows its width: the column asks it for that height
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    pictureView_->setSizePolicy(policy);
    pictureRow->addWidget(pictureView_, 1);
    col->addLayout(pictureRow);
    col->addWidget(field(QStringLiteral("店铺简介"), profile_, 500, 14, 250, "profileEditor"));
    col->addWidget(field(QStringLiteral("地址"), address_, 200, 4, std::nullopt, "addressEditor"));
    col->addStretch();
    return body;
}

// Nothing is stored until the name, the load and the confirmation have passed. Then the order is
// upload, record, deletion of the replaced picture, so that a failure on the way leaves the stored
// record with the picture it names.
QCoro::Task<> MallShopInfoPage::save() {
    if (saving_)
        co_return;
    if (name_->text().isEmpty()) {
        Toast::show(QStringLiteral("店铺名称不能为空"));
        co_return;
    }
    // Without the stored record the save would overwrite it with what was typed here.
    if (!loaded_) {
        Toast::show(QStringLiteral("店铺信息没有加载成功，请重新打开后再保存"));
        co_return;
    }
    const QPointer<MallShopInfoPage> self(this);
    // Set before the dialog opens, so a second press cannot open another one.
    saving_ = true;
    if (QWidget *f = focusWidget())
        f->clearFocus();
    auto asking = showConfirmDialog(QStringLiteral("确认保存当前配置吗？"));
    const bool yes = co_await asking;
    if (!self)
        co_return;
    if (!yes) {
        saving_ = false;
        co_return;
    }
    // A copy is prepared for upload; image_ keeps its value until the record is saved, so a failed
    // attempt can be repeated from the same state.
    ImgData picture = image_;
    QStringList deleteList;
    CosUploadMap uploads;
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
    // Starting from the loaded record carries over the fields this form does not show.
    MallShopData record = shop_;
    record.shopImage = picture.name;
    record.name = name_->text();
    record.profile = profile_->text();
    record.address = address_->text();
    record.tel = tel_->text();
    const std::optional<int> homeId = block_ ? block_->id : std::nullopt;
    auto sending = MallBlockModel::saveShopInfo(homeId, record);
    const bool saved = co_await sending;
    if (!self)
        co_return;
    if (!saved) {
        // The record was refused, so nothing names the pictures just uploaded and they are removed
        // again. The old picture in deleteList is not touched, as the stored record still uses it.
        if (!uploads.isEmpty()) {
            auto removing = TencentCos::instance().remove(uploads.names());
            co_await removing;
        }
        // Removing was one more wait, so the page is tested again.
        if (self)
            saving_ = false;
        co_return;
    }
    shop_ = record;
    image_ = picture.name.isEmpty() ? ImgData{} : ImgData::fromName(picture.name);
    // Not awaited: the save has already succeeded and does not depend on how the deletion ends.
    if (!deleteList.isEmpty())
        (void)TencentCos::instance().remove(deleteList);
    Toast::show(QStringLiteral("店铺信息保存成功!"));
    saving_ = false;
    // The flag is cleared before this, and the page is not used after back, which hands true to
    // whoever opened it.
    if (block_) {
        Routes::inst().back(true);
        co_return;
    }
    if (pictureView_)
        pictureView_->refresh();
}
