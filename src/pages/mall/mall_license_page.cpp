/*
 * Collects a merchant's type, three pictures and six texts and posts them to sys/firm/license, or
 * shows the record on file with its controls switched off; the constructor's flag picks which. The
 * data live in the page (type_, images_, fields_), while redraw throws the widgets away and
 * rebuilds them from it. In view mode loadData fills that data and redraws. In submit mode submit
 * checks it, asks for confirmation, uploads the pictures one after another and posts their stored
 * names with the texts. Pictures and fields are known by index, so the tables and the posting code
 * must keep one order.
 */
#include "pages/mall/mall_license_page.h"

#include "network/dio_utils.h"
#include "pages/mall/mall_config_page.h"
#include "util/app_config.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/tencent_cos.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/select_image.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVBoxLayout>

namespace mall_license_page {


// Index 0 is the licence, 1 the portrait side of the identity card, 2 its emblem side. The sample,
// label, missing and failure tables share this order with images_ and with the names posted in
// submit, so a reordering has to touch them all.
const char *const kSamples[] = {"other/yyzz", "other/sfz1", "other/sfz2"};
const char *const kPictureLabels[] = {"营业执照", "身份证\n头像面", "身份证\n国徽面"};
const char *const kMissingPicture[] = {"请上传营业执照图片", "请上传身份证头像面图片", "请上传身份证国徽面图片"};
const char *const kFailedPicture[] = {"营业执照图片上传失败！", "身份证头像面图片上传失败！", "身份证国徽面图片上传失败！"};
// One message per entry of fields_: bank code, bank, branch, contact name, mobile, e-mail.
// loadData, buildRows and submit count in the same order, so a field put in between shifts the
// indexes in each of them.
const char *const kEmptyText[] = {"银行卡号必须填写", "基本开户行必须填写", "基本开户支行必须填写",
                                  "联系人姓名必须填写", "联系人手机号必须填写", "联系人邮箱地址必须填写"};

// Submitting needs a picture from the device: one marked as net, as loadData sets them, does not
// count, nor does a file entry with an empty path.
bool hasLocalFile(const ImgData &img) { return img.source == ImgSource::file && !img.path.isEmpty(); }

QWidget *heading(const QString &text) {
    auto *box = new QWidget;
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(15, 10, 15, 5);
    l->addWidget(textView(text, TST::contentBold()));
    return box;
}

// The asset is fitted into the picker's 120 by 80 box with its ratio kept: one of 400 by 400 comes
// out 80 by 80, and the centre alignment shares out the space left over.
QWidget *sample(const char *asset) {
    auto *label = new QLabel;
    label->setPixmap(QPixmap::fromImage(ImageUtils::getAssetImage(QString::fromLatin1(asset)))
                         .scaled(120, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QString textOr(const Opt<QString> &v) { return v.value_or(QString()); }

} // namespace mall_license_page


MallLicensePage::MallLicensePage(bool submit, QWidget *parent) : InfoPageState(parent), submit_(submit) {
    setObjectName(QStringLiteral("MallLicensePage"));
    // The controllers belong to the page, not to the editors, so typed text outlives a rebuild of
    // the rows.
    for (auto &f : fields_)
        f = new TextController(QString(), this);
}

QList<QWidget *> MallLicensePage::buildHeaderActions() {
    // View mode has no header action, so submitButton_ stays null there.
    if (!submit_)
        return {};
    const QPointer<MallLicensePage> self(this);
    auto *b = new ExIconButton({.text = textView(QStringLiteral("提交"), TST::body().merged({.color = ThemeColor::titleText()})),
                                .onPressed = [self] {
                                    // QCoro tasks start at once and run on when the returned task
                                    // is dropped, so nothing here waits for the submission.
                                    if (self)
                                        (void)self->submit();
                                },
                                .color = ThemeColor::titleText()});
    b->setObjectName(QStringLiteral("submitButton"));
    submitButton_ = b;
    return {b};
}

QCoro::Task<> MallLicensePage::loadData() {
    // A new submission starts blank: nothing is fetched and loaded_ stays false.
    if (submit_)
        co_return;
    const QPointer<MallLicensePage> self(this);
    auto loading = Firm::loadLicense();
    const std::optional<FirmLicenseData> got = co_await loading;
    // The page may have been closed while the request ran. When no record came back, the data and
    // loaded_ stay as they were.
    if (!self || !got)
        co_return;
    record_ = *got;
    const Opt<QString> *names[] = {&record_.licenseImage, &record_.cardImage1, &record_.cardImage2};
    for (int i = 0; i < 3; ++i) {
        const QString name = mall_license_page::textOr(*names[i]);
        // Marked as net, the stored name serves as path and name at once. A picture missing from
        // the record leaves both empty.
        images_[i] = {.source = ImgSource::net, .path = name, .name = name};
    }
    // A record without a type counts as 0, the first choice of the type box in buildRows.
    type_ = record_.type.value_or(0);
    const Opt<QString> *texts[] = {&record_.bankCode, &record_.bankName, &record_.branchName,
                                   &record_.linkName, &record_.linkTel,  &record_.linkEmail};
    for (int i = 0; i < 6; ++i)
        fields_[i]->setText(mall_license_page::textOr(*texts[i]));
    loaded_ = true;
    redraw();
}

QWidget *MallLicensePage::buildBody() {
    auto *body = new QWidget;
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 0, 0, 15);
    rows_->setSpacing(0);
    redraw();
    return body;
}

// Replaces the rows by a fresh set built from type_, images_ and fields_. Before buildBody has
// made rows_ it does nothing; buildBody's own call then draws what has been loaded by that time.
void MallLicensePage::redraw() {
    if (!rows_)
        return;
    mall_pages::takeRows(rows_);
    // buildRows appends to this list, so pickers of the former rows would otherwise stay in front
    // and picker(i) would return those.
    pickers_.clear();
    body_ = buildRows();
    rows_->addWidget(body_);
    rows_->addStretch(1);
}

// Builds one container with all the rows and stores the pointers that the accessors return. These
// change with each redraw, so callers must not hold on to them.
QWidget *MallLicensePage::buildRows() {
    const QPointer<MallLicensePage> self(this);
    auto *all = new QWidget;
    all->setObjectName(QStringLiteral("licenseBody"));
    auto *l = new QVBoxLayout(all);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    l->addWidget(mall_license_page::heading(QStringLiteral("执照信息")));
    // The index of the choice is the type itself: 0 for the sole trader, 1 for the company. It is
    // posted as it stands.
    auto *types = new CheckBoxList({.items = {QStringLiteral("个体工商户    "), QStringLiteral("企业")},
                                    .selectIndex = type_,
                                    .onChanged =
                                        [self](const QList<int> &picked) {
                                            // An empty selection or the present type changes
                                            // nothing, which spares a rebuild.
                                            if (!self || picked.isEmpty() || picked.first() == self->type_)
                                                return;
                                            // The redraw is queued because it replaces the very
                                            // check box list whose callback is running; it starts
                                            // only after control is back in the event loop.
                                            self->type_ = picked.first();
                                            // the account label follows the subject
                                            QMetaObject::invokeMethod(self, [self] {
                                                if (self)
                                                    self->redraw();
                                            }, Qt::QueuedConnection);
                                        },
                                    .textStyle = TST::content(),
                                    .title = textView(QStringLiteral("主体类型"), TST::content()),
                                    .titleWidth = 100});
    types->setObjectName(QStringLiteral("subjectType"));
    // Hands the widget the address of the page's own picture, the one that the check and the
    // upload in submit read. Position i in pickers_ is picture i because the calls come in the
    // order 0, 1, 2, and a braced list is evaluated from left to right.
    const auto picker = [this](int i) {
        auto *p = new SelectImage(&images_[i], {.title = textView(QString::fromUtf8(mall_license_page::kPictureLabels[i]), TST::content()),
                                                .titleWidth = 100,
                                                .width = 120,
                                                .height = 80,
                                                .placeholder = mall_license_page::sample(mall_license_page::kSamples[i]),
                                                .urlSuffix = QString::fromLatin1(ImageUtils::kWebp)});
        p->setObjectName(QStringLiteral("picture%1").arg(i));
        pickers_ << p;
        return p;
    };
    const auto card = [](const QList<QWidget *> &rows) {
        return new CardContainer(rows, {.padding = Insets::symmetric(0, 5)});
    };
    l->addWidget(card({types, picker(0)}));
    l->addWidget(mall_license_page::heading(QStringLiteral("经营者法人身份证信息")));
    l->addWidget(card({picker(1), picker(2)}));

    // The editor works on the page's controller for this index, so a new row shows the text the
    // former one held.
    const auto field = [this](int i, const QString &label, int lines) {
        auto *e = new ItemEditor({.title = textView(label, TST::content()),
                                  .titleWidth = 100,
                                  .hintText = QStringLiteral("必填"),
                                  .controller = fields_[i],
                                  .maxLines = lines});
        e->setObjectName(QStringLiteral("field%1").arg(i));
        return e;
    };
    l->addWidget(mall_license_page::heading(QStringLiteral("用于收款银行账户")));
    // With type_ 1 field 0 is titled as a company account, otherwise as a bank card number; its
    // index, its text and the posted key bank_code stay the same.
    l->addWidget(card({field(0, type_ == 1 ? QStringLiteral("对公账号") : QStringLiteral("银行卡号"), 1),
                       field(1, QStringLiteral("基本开户行"), 1), field(2, QStringLiteral("基本开户支行"), 2)}));
    l->addWidget(mall_license_page::heading(QStringLiteral("联系人信息")));
    l->addWidget(card({field(3, QStringLiteral("姓名"), 1), field(4, QStringLiteral("手机号"), 1),
                       field(5, QStringLiteral("邮箱地址"), 1)}));

    // Copied into the callback, so the number dialled is the number printed in the notice.
    const QString tel = AppConfig::current().serviceTel;
    auto *notice = textView(QStringLiteral("提交审核通过后进行就可签约开通支付。\n"
                                           "1、资料提交后需等待1-3个工作日，请保持联系人手机畅通。\n"
                                           "2、当您的资料完成审核后，需要您在电子邮箱中查收邮件，并按照邮件中的说明完成账户验证签约并完成入驻\n"
                                           "3、当您完成账户验证后，即可使用微信支付进行收款\n"
                                           "4、如果您在操作中遇到问题，可致电服务电话：") +
                                tel,
                            TST::note());
    auto *noticeTap = new TapBox(notice, {.onPressed = [tel] { ImageUtils::launchTel(tel); },
                                          .padding = Insets::symmetric(15, 10),
                                          .radius = Radii{},
                                          .shade = false});
    noticeTap->setObjectName(QStringLiteral("notice"));
    notice_ = noticeTap;
    l->addWidget(noticeTap);

    // In view mode this turns into a status line: it says the papers are under review, takes the
    // idle colour and is disabled.
    auto *wide = new ExIconButton({.text = textView(submit_ ? QStringLiteral("提交开通在线支付") : QStringLiteral("审核中..."),
                                                    TST::onPrimary()),
                                   .onPressed = [self] {
                                       if (self && self->submit_)
                                           (void)self->submit();
                                   },
                                   .enabled = submit_,
                                   .margin = Insets::symmetric(15, 10),
                                   .height = 44,
                                   .backgroundColor = submit_ ? RGB::primary : KitColor::idleIcon(),
                                   .borderRadius = Radii::all(22)});
    wide->setObjectName(QStringLiteral("wideButton"));
    wide_ = wide;
    l->addWidget(wide);

    if (!submit_) {
        // Nothing on file can be changed from here.
        all->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Disabling the container reaches its children too, the notice and the wide button
        // included. It has to happen on each build, because redraw makes new widgets.
        all->setEnabled(false);
        for (auto *e : all->findChildren<QLineEdit *>())
            e->setReadOnly(true);
        for (auto *e : all->findChildren<QPlainTextEdit *>())
            e->setReadOnly(true);
        for (auto *e : all->findChildren<QTextEdit *>())
            e->setReadOnly(true);
        for (auto *w : all->findChildren<QWidget *>())
            w->setFocusPolicy(Qt::NoFocus);
    }
    return all;
}

// Reached from the header button, the wide button and onSaveInfo. submitting_ is the lock against
// a second run; once it is set, each way out clears it again as long as the page still exists.
QCoro::Task<> MallLicensePage::submit() {
    if (!submit_ || submitting_)
        co_return;
    // Stops at the first gap: with pictures 1 and 2 missing, only the message for 1 is shown.
    for (int i = 0; i < 3; ++i)
        if (!mall_license_page::hasLocalFile(images_[i])) {
            Toast::show(QString::fromUtf8(mall_license_page::kMissingPicture[i]));
            co_return;
        }
    // Trimmed copies: spaces alone count as empty, and the post below sends these copies instead
    // of reading the controllers again.
    QString texts[6];
    for (int i = 0; i < 6; ++i) {
        texts[i] = fields_[i]->text().trimmed();
        if (texts[i].isEmpty()) {
            Toast::show(QString::fromUtf8(mall_license_page::kEmptyText[i]));
            co_return;
        }
    }
    const QPointer<MallLicensePage> self(this);
    // Set before the dialog opens, so another call in the meantime returns at the top.
    submitting_ = true;
    auto asking = showConfirmDialog(QStringLiteral("请确认你的资料准确无误，进行提交吗？"));
    const bool yes = co_await asking;
    if (!self)
        co_return;
    if (!yes) {
        submitting_ = false;
        co_return;
    }
    // Each upload is awaited, and what this attempt stored goes again when it fails.
    QStringList stored;
    // Captures nothing and takes its list by value, so the coroutine keeps its own copy across the
    // await. An empty list sends no request.
    const auto dropStored = [](QStringList names) -> QCoro::Task<> {
        if (names.isEmpty())
            co_return;
        auto removing = TencentCos::instance().remove(std::move(names));
        co_await removing;
    };
    // One at a time, so that stored[i] is the name of picture i. If picture 2 fails, stored holds
    // the names of 0 and 1 and these are removed; if picture 0 fails, there is nothing to remove.
    for (int i = 0; i < 3; ++i) {
        auto uploading = ImageUtils::upLoadImage(images_[i], QStringLiteral("license"));
        const std::optional<QString> name = co_await uploading;
        if (!self)
            co_return;
        if (!name || name->isEmpty()) {
            Toast::show(QString::fromUtf8(mall_license_page::kFailedPicture[i]));
            auto dropping = dropStored(stored);
            co_await dropping;
            // The page may have closed during the removal as well, hence the fresh test before the
            // member is touched.
            if (self)
                submitting_ = false;
            co_return;
        }
        stored << *name;
    }
    // The loop leaves early on a failure, so stored has exactly three names here.
    Json body = Json::object();
    body["type"] = type_;
    body["license_image"] = stored[0].toStdString();
    body["card_image1"] = stored[1].toStdString();
    body["card_image2"] = stored[2].toStdString();
    body["bank_code"] = texts[0].toStdString();
    body["bank_name"] = texts[1].toStdString();
    body["branch_name"] = texts[2].toStdString();
    body["link_name"] = texts[3].toStdString();
    body["link_tel"] = texts[4].toStdString();
    body["link_email"] = texts[5].toStdString();
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("sys/firm/license"), .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    // A refused post takes back all three pictures. The removal comes before the test of self, so
    // it runs even when the page has closed by then.
    if (!reply.ok()) {
        auto dropping = dropStored(stored);
        co_await dropping;
        if (self)
            submitting_ = false;
        co_return;
    }
    if (!self)
        co_return;
    submitting_ = false;
    Toast::show(QStringLiteral("资料提交成功！"));
    // The only way out with the result true, reached after the server has accepted the record.
    ModalRoute::closeOwn(this, true);
}
