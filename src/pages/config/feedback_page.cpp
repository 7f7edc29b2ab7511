/*
 * Collects a feedback text, an optional picture and optional contact details, and posts them to
 * the service. buildBody ties the editors to contentCtrl_ and contactCtrl_ and the picker to
 * picture_, and submitFeedback reads those three. A chosen picture is uploaded first, because the
 * post carries only the name it was stored under. The page closes only after a successful reply;
 * on a failure it stays open with the input kept.
 */
#include "pages/config/feedback_page.h"

#include "forms/login/login_parts.h"
#include "network/dio_utils.h"
#include "util/app_config.h"
#include "util/image_utils.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/media/select_image.h"
#include "widgets/routes/routes.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace feedback_page {

// Fixing the title's width keeps it equal to the titleWidth given to the editor it belongs to.
QLabel *fieldTitle(const QString &t, int width) {
    auto *l = login_parts::text(t, TST::content());
    l->setFixedWidth(width);
    return l;
}

} // namespace feedback_page

// The controllers are children of the page and exist before the body does, so the editors can take
// them in buildBody.
FeedBackPage::FeedBackPage(QWidget *parent)
    : InfoPageState(parent), contentCtrl_(new TextController(QString(), this)),
      contactCtrl_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("FeedBackPage"));
    picture_.source = ImgSource::file;
}

QList<QWidget *> FeedBackPage::buildHeaderActions() { return {login_parts::closeButton(this)}; }

QWidget *FeedBackPage::buildBody() {
    using feedback_page::fieldTitle;
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 10, 0, 20);
    l->setSpacing(10);

    content_ = new ItemEditor({.title = fieldTitle(QStringLiteral("反馈\n内容"), 50),
                               .titleWidth = 50,
                               .height = 200,
                               .controller = contentCtrl_,
                               .maxLength = 300,
                               .maxLines = 10});
    content_->setObjectName(QStringLiteral("contentEditor"));
    // The picker gets the address of picture_, so it works on the same record that submitFeedback
    // uploads, and a change made there is a change to what the picker refers to.
    picker_ = new SelectImage(&picture_, {.title = fieldTitle(QStringLiteral("上传\n图片"), 60),
                                          .titleWidth = 60,
                                          .width = 100,
                                          .height = 100,
                                          .showChange = true,
                                          .maxWidth = 1280,
                                          .canPreview = true});
    picker_->setObjectName(QStringLiteral("picturePicker"));
    picker_->setContentsMargins(10, 5, 10, 5);
    contact_ = new ItemEditor({.title = fieldTitle(QStringLiteral("联系\n电话"), 50),
                               .titleWidth = 50,
                               .hintText = QStringLiteral("你的联系方式（选填）"),
                               .height = 70,
                               .controller = contactCtrl_,
                               .maxLength = 100});
    contact_->setObjectName(QStringLiteral("contactEditor"));
    auto *submit = login_parts::button(QStringLiteral("提交"), TST::onPrimary(15), [this] { (void)submitFeedback(); },
                                       std::nullopt, 45 - 12, RGB::primary);
    submit->setObjectName(QStringLiteral("submitButton"));
    submit_ = submit;
    l->addWidget(new CardContainer({content_, picker_, contact_, submit}, {.padding = Insets::all(10)}));

    // The service's hotline; a tap dials where the platform can.
    const QString tel = AppConfig::current().serviceTel;
    // tel is captured by value, as the press comes after this method has returned.
    auto *call = new ExIconButton(
        {.text = login_parts::text(QStringLiteral("你还可以打电话和我们直接联系\n") + tel, TST::note()),
         .onPressed =
             [tel] { ImageUtils::launchTel(tel); }});
    call->setObjectName(QStringLiteral("hotline"));
    l->addWidget(call, 0, Qt::AlignHCenter);
    l->addStretch(1);
    return body;
}

QCoro::Task<> FeedBackPage::submitFeedback() {
    if (sending_)
        co_return;
    const QString content = contentCtrl_->text();
    // Tested before sending_ is raised, so a refused press leaves no state behind.
    if (content.isEmpty()) {
        Toast::show(QStringLiteral("没有输入反馈内容"));
        co_return;
    }
    QPointer<FeedBackPage> self(this);
    // Stays raised through both the upload and the post, so a second press during either one ends
    // at the first test. The reset object holds the guarded pointer, since the page may be closed
    // before the coroutine ends.
    sending_ = true;
    const login_parts::BusyReset<FeedBackPage> reset{self, &FeedBackPage::sending_};
    // Stays empty when no picture was chosen, and the post then carries an empty "image" field.
    QString image;
    if (holdsPicture(picture_)) {
        const auto stored = co_await ImageUtils::upLoadImage(picture_, QStringLiteral("sys/feedback"));
        if (!self)
            co_return;
        // A picture that could not be stored is not left out silently.
        if (!stored || stored->isEmpty()) {
            Toast::show(QStringLiteral("图片上传失败，请重新提交"));
            co_return;
        }
        image = *stored;
        picture_ = ImgData::fromName(image); // a second press sends the stored picture, not another copy
    }
    // All three fields are present in each post; contact details left blank go out as empty text.
    FetchArgs args{.method = Method::POST,
                   .url = QStringLiteral("other/config/feedback"),
                   .postParam = nlohmann::ordered_json{{"content", content.toStdString()},
                                                       {"image", image.toStdString()},
                                                       {"link_info", contactCtrl_->text().toStdString()}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (!self || !reply.ok())
        co_return;
    // The page is closed before the thanks are shown, and no member is used after this call.
    Routes::inst().back();
    Toast::show(QStringLiteral("提交成功！谢谢你的反馈！"));
}
