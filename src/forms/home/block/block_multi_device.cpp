/*
 * Shows a titled card whose wording, picture and tap all depend on whether the desktop build is
 * running. DeviceCard places its button and picture by hand in resizeEvent, because the picture
 * overlaps the card, and passes both taps to BlockMultiDevice::tap. From there the desktop opens a
 * dialog with two install codes, while any other build routes to MultiDeviceDetailPage. That page
 * pairs the marked paragraphs of texts() with pictures by index, so the two lists must keep the
 * same order.
 */
#include "forms/home/block/block_multi_device.h"

#include "util/app_config.h"
#include "util/env.h"
#include "util/home_theme.h"
#include "util/image_utils.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_list.h"
#include "widgets/media/load_image.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace block_multi_device {

// Query asking the image service for WebP; handed over as the style of the network pictures below,
// not of the card's bundled asset.
constexpr const char *kWebp = "?imageMogr2/format/webp";

// The card with its picture standing over the top right corner.
class DeviceCard : public QWidget {
public:
    // The same callback serves two buttons: the card takes a copy and the picture, built later,
    // takes the moved original. Swapping these steps would leave the card with an empty function.
    DeviceCard(bool desktop, std::function<void()> tap) : desktop_(desktop) {
        const TextStyle style{.fontSize = 12, .color = ThemeColor::text()};
        auto *text = textView(desktop ? QStringLiteral("Kelvo进销存支持安卓、苹果手机，和windows、mac电脑及ipad等一起使用")
                                      : QStringLiteral("本软件支持windows、mac电脑及ipad等平板，和手机共享使用。"),
                              style);
        text->setObjectName(QStringLiteral("deviceText"));
        text_ = text;
        // Must equal the right margin given to the inner layout below, since resizeEvent subtracts
        // it to learn how wide the text really is.
        rightClear_ = desktop ? 80 : 140;
        auto *inner = new QWidget;
        auto *il = new QHBoxLayout(inner);
        il->setContentsMargins(0, 0, desktop ? 80 : 140, 0);
        il->addWidget(text);
        BoxDecoration d;
        d.color = ThemeColor::card();
        d.radius = Radii::all(10);
        d.shadows = {BoxShadow{.blurRadius = 5}};
        card_ = new ExIconButton({.text = new DecoratedBox(inner, {.decoration = d, .padding = Insets::all(10),
                                                                   .margin = Insets::all(2), .takesPresses = false}),
                                  .onPressed = tap, .padding = Insets{}, .fillContent = true});
        card_->setObjectName(QStringLiteral("deviceCard"));
        // Neither button goes into a layout; their positions come from resizeEvent alone.
        card_->setParent(this);
        picture_ = new ExIconButton(
            {.text = new LoadAssetImage({.name = desktop ? QStringLiteral("other/mobile") : QStringLiteral("other/desktop"),
                                         .width = desktop ? 95.0 : 140.0}),
             .onPressed = std::move(tap), .padding = Insets{}});
        picture_->setObjectName(QStringLiteral("devicePicture"));
        picture_->setParent(this);
        // The two rectangles overlap, so the stacking order decides that the picture is drawn over
        // the card and takes the presses there.
        picture_->raise();
        // Gives the parent layout a height to work with until the first resize fixes the real one.
        setMinimumHeight(100);
    }

protected:
    // Derives the height from the width. On the desktop at width 400 the text gets 400 - 24 - 80 =
    // 296; if it needs 60 there, the card is 84 high, starts at 25, and the widget becomes 109
    // high unless the picture is taller.
    void resizeEvent(QResizeEvent *e) override {
        // Free space over the card, into which the top of the picture reaches.
        const int above = desktop_ ? 25 : 20;
        // The card is as high as its text at this width.
        const int textWidth = std::max(40, e->size().width() - 24 - rightClear_);
        // The 24 is the decorated box's padding of 10 and margin of 2, on both sides. The floor of
        // 70 also covers a heightForWidth of -1, Qt's answer for a widget without one.
        const int cardH = std::max(70, text_->heightForWidth(textWidth) + 24);
        card_->setGeometry(0, above, e->size().width(), cardH);
        const QSize pic = picture_->sizeHint();
        // Measured from the right edge: a picture hinting 95 wide in a desktop card of 400 starts
        // at 400 - 15 - 95 = 290.
        picture_->setGeometry(e->size().width() - (desktop_ ? 15 : 10) - pic.width(), 0, pic.width(), pic.height());
        // Changing the height here causes another resize, but the result depends on the width and
        // the picture's hint, not on the old height, so the second pass sets the same value and it
        // ends there.
        setFixedHeight(std::max(above + cardH, pic.height()));
    }

private:
    bool desktop_;
    int rightClear_ = 80;
    QWidget *text_ = nullptr;
    ExIconButton *card_;
    ExIconButton *picture_;
};

// Builds title, code and hint one below the other; object is the stored picture's path. The caller
// owns the parentless column until a layout takes it.
QWidget *codeColumn(const QString &title, const QString &object) {
    auto *col = new QWidget;
    auto *l = new QVBoxLayout(col);
    l->setAlignment(Qt::AlignHCenter);
    auto *t = textView(title, TST::contentBold());
    l->addWidget(t, 0, Qt::AlignHCenter);
    auto *code = new LoadImage({.path = object, .width = 140, .height = 140, .fit = BoxFit::contain,
                                .style = QString::fromLatin1(kWebp), .holder = false});
    code->setObjectName(QStringLiteral("appCode"));
    l->addWidget(code, 0, Qt::AlignHCenter);
    l->addWidget(textView(QStringLiteral("手机扫码安装"), TST::note()), 0, Qt::AlignHCenter);
    return col;
}

} // namespace block_multi_device

BlockMultiDevice::BlockMultiDevice(QWidget *parent) : QWidget(parent) {
    using namespace block_multi_device;
    setObjectName(QStringLiteral("BlockMultiDevice"));
    const bool desktop = ENV::isDesktopApp;
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto *title = textView(desktop ? QStringLiteral("安装手机版") : QStringLiteral("多终端使用"), TST::contentBold());
    title->setObjectName(QStringLiteral("blockTitle"));
    l->addWidget(title);
    // The lambda may hold a bare this because the layout makes the card a child of this block, so
    // it dies with it.
    l->addWidget(new DeviceCard(desktop, [this] { tap(); }));
}

// Both branches start their route or dialog and return without awaiting it, as nothing here
// depends on how it closes.
void BlockMultiDevice::tap() {
    using namespace block_multi_device;
    if (!ENV::isDesktopApp) {
        auto opening = Routes::inst().to(new MultiDeviceDetailPage());
        Q_UNUSED(opening);
        return;
    }
    auto *codes = new QWidget;
    codes->setObjectName(QStringLiteral("installCodes"));
    auto *row = new QHBoxLayout(codes);
    // Equal stretch gives both columns half the dialog's width.
    row->addWidget(codeColumn(QStringLiteral("安卓版"), QStringLiteral("sys/download/android_app.png")), 1);
    row->addWidget(codeColumn(QStringLiteral("苹果版"), QStringLiteral("sys/download/apple_app.png")), 1);
    auto showing = showScaffoldDialog(codes, {.height = 300, .title = QStringLiteral("安装移动端"), .width = 660});
    Q_UNUSED(showing);
}

MultiDeviceDetailPage::MultiDeviceDetailPage(QWidget *parent) : InfoPageState(parent) {
    setObjectName(QStringLiteral("MultiDeviceDetailPage"));
    backgroundColor = ThemeColor::background();
}

// The only header action closes the page through onCancelInfo; it goes with hasOwnClose()
// returning true in the header.
QList<QWidget *> MultiDeviceDetailPage::buildHeaderActions() {
    auto *close = new ExIconButton({.icon = 59322, .text = nullptr, .onPressed = [this] { onCancelInfo(); },
                                    .iconSize = 18, .color = ThemeColor::hint()});
    close->setObjectName(QStringLiteral("detailClose"));
    return {close};
}

// "┋" and "‡" come in pairs around the words to be emphasised, so an edit has to keep both ends.
// The web site is read from the current configuration at each call.
QStringList MultiDeviceDetailPage::texts() {
    return {
        QStringLiteral("    Kelvo进销存除了可以在手机上使用外，升级到3.0版本以后，也可以在┋电脑端，网页端，苹果电脑，各类pad平板电脑┋上使用。"),
        QStringLiteral("┋1、电脑端配合键盘，更适合做一些数据录入工作┋\n\n    例如根据货号快速录入单据，甚至无需提前创建货品资料，就直接在单据中输入货号名称数量单价就可以完成做单操作。"),
        QStringLiteral("┋2、电脑端打印适配更广泛┋\n\n    利用操作系统自带的驱动，电脑端除了能够适配USB连接的小票、条码打印机外，还可以支持各类针式打印机，喷墨或激光打印机等。打印纸张也可以更多的选择，例如A4，多联单纸张等。打印模板样式也更丰富。"),
        QStringLiteral("┋3、电脑端统计报表更强大┋\n\n    电脑端的展示区域更宽大，可以网格的方式展示更多的数据统计报表，方便浏览和打印。也支持数据的导入导出等复杂业务操作。"),
        QStringLiteral("┋4、免费使用，数据共享┋\n\n    在手机端注册的用户，均可免费登录电脑电脑端进行使用，不占新的用户数，同一个用户既可以在手机端使用，也可以同时在电脑端使用。账号和业务数据实时联网共享。"),
        QStringLiteral("┋4、下载安装┋\n\n1、用电脑的浏览器打开网址：‡ ") + AppConfig::current().webSite
            + QStringLiteral(" ‡\n\n2、在网站顶部点击【下载】，下移到下载区域，┋下载当前操作系统的安装包┋，安装运行\n\n3、安装成功后，用您的注册账号登录即可。\n\n"),
    };
}

QWidget *MultiDeviceDetailPage::buildBody() {
    // Picture i belongs to text i. There are five for six texts, the last text standing alone.
    static const char *const kPictures[] = {"sys/news/multi_device.jpg", "sys/news/desktop_input.jpg",
                                            "sys/news/desktop_print.jpg", "sys/news/desktop_report.jpg",
                                            "sys/news/desktop_main.jpg"};
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(15, 15, 15, 15);
    l->setSpacing(30);
    const QStringList all = texts();
    for (int i = 0; i < all.size(); ++i) {
        // The markers given here must be the ones texts() uses: "┋" for bold, "‡" for the larger,
        // coloured site address.
        auto *t = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 13, .fontWeight = 700}},
                                     MarkerText{QStringLiteral("‡"), {.fontSize = 14.2, .fontWeight = 700,
                                                                      .color = HomeColor::siteAddress()}}},
                                    all[i], {.style = TST::body()});
        t->setObjectName(QStringLiteral("detailText"));
        auto *block = new QWidget;
        auto *bl = new QVBoxLayout(block);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(t);
        // The bound is the length of kPictures; index 5, the install text, would read past its
        // end. Adding a picture means raising both.
        if (i < 5)
            bl->addWidget(new LoadImage({.path = QString::fromLatin1(kPictures[i]), .width = 330, .fit = BoxFit::fitWidth,
                                         .style = QString::fromLatin1(block_multi_device::kWebp),
                                         .holderName = QStringLiteral("none")}));
        l->addWidget(block);
    }
    return body;
}
