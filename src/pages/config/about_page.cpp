/*
 * Builds an information page from a logo band, the running version, a card of contact and document
 * rows, and two footer lines. The texts are read from AppConfig::current() and ENV::packageInfo
 * while the body is built, and a row that can be tapped carries its action as a lambda. The two
 * document rows share openDocument, which picks the browser or a page inside the program by
 * ENV::isDesktopApp.
 */
#include "pages/config/about_page.h"

#include "forms/login/login_parts.h"
#include "pages/login/agreement_page.h"
#include "util/app_config.h"
#include "util/env.h"
#include "util/image_utils.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/click_item.h"
#include "widgets/layout/flex_list.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/form_routes.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace about_page {

// The site's host as the page shows it.
QString siteName() {
    // QUrl finds a host only in an address with a scheme or leading slashes; plain text parses as
    // a path. The host is then empty and the configured text is shown unchanged.
    const QUrl url(AppConfig::current().webSite);
    return url.host().isEmpty() ? AppConfig::current().webSite : url.host();
}

// The desktop opens the document in the browser, the phone layout its page.
void openDocument(const QString &document, const std::function<QWidget *()> &phonePage) {
    // phonePage is a factory, so no page object is made on the desktop. An empty address opens
    // nothing there, and the return still keeps the phone page from appearing.
    if (ENV::isDesktopApp) {
        const QString url = WebDocumentPage::address(document);
        if (!url.isEmpty())
            ImageUtils::launchUrl(QUrl(url));
        return;
    }
    // The task is kept only to be dropped: nothing here waits for the opened page to close.
    auto opening = Routes::inst().to(phonePage());
    Q_UNUSED(opening);
}

} // namespace about_page

using namespace about_page;

AboutPage::AboutPage(QWidget *parent) : InfoPageState(parent) { setObjectName(QStringLiteral("AboutPage")); }

QString AboutPage::versionLine() { return QStringLiteral("Kelvo进销存 v ") + ENV::packageInfo.version; }

QList<QWidget *> AboutPage::buildHeaderActions() { return {login_parts::closeButton(this)}; }

QWidget *AboutPage::buildBody() {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 20);
    l->setSpacing(0);

    auto *band = new QWidget;
    band->setFixedHeight(150);
    auto *bl = new QVBoxLayout(band);
    bl->addWidget(new LoadImage({.path = QStringLiteral("logo"), .source = ImgSource::asset, .width = 68, .height = 68}),
                  0, Qt::AlignCenter);
    l->addWidget(band);
    auto *version = login_parts::text(versionLine(), TST::content());
    version->setAlignment(Qt::AlignCenter);
    version->setObjectName(QStringLiteral("versionLine"));
    l->addWidget(version);
    l->addSpacing(15);

    const AppConfig &config = AppConfig::current();
    // Makes one row of the card. Without a titleStyle the title takes TST::content(), and without
    // a trailing widget the row gets an empty QWidget instead of a null pointer. An empty tap, as
    // the mail row passes, gives the row no action.
    const auto line = [](const QString &title, const QString &value, std::function<void()> tap,
                         std::optional<TextStyle> titleStyle = {}, QWidget *trailing = nullptr) {
        auto *item = new ClickItem({.onTap = std::move(tap),
                                    .title = title,
                                    .value = value,
                                    .textAlign = Qt::AlignRight,
                                    .hint = QString(),
                                    .titleStyle = titleStyle.value_or(TST::content()),
                                    .valueStyle = TST::smallPrimaryBold(),
                                    .trailing = trailing ? trailing : new QWidget});
        item->setObjectName(QStringLiteral("row:") + title);
        return item;
    };
    const auto arrow = [] {
        auto *a = new ExIconButton({.icon = 59148, .iconSize = 20, .color = KitColor::secondaryText()});
        // Mouse events pass through the arrow to the row beneath, so a press on the icon runs the
        // row's onTap.
        a->setAttribute(Qt::WA_TransparentForMouseEvents);
        return a;
    };
    // Copies for the lambdas below, which run long after this method and its config reference have
    // ended.
    const QString site = config.webSite;
    const QString tel = config.serviceTel;
    l->addWidget(new CardContainer(
        {line(QStringLiteral("官方网站"), siteName(),
              [site] {
                  if (!site.isEmpty())
                      ImageUtils::launchUrl(QUrl(WebDocumentPage::address(QString())));
              }),
         line(QStringLiteral("服务热线"), tel,
              [tel] { ImageUtils::launchTel(tel); }),
         line(QStringLiteral("公司邮箱"), config.contactEmail, {}),
         line(QStringLiteral("用户协议"), QString(), [] { openDocument(QStringLiteral("agreement.html"), [] { return new AgreementPage(); }); },
              TST::body(), arrow()),
         line(QStringLiteral("隐私政策"), QString(), [] { openDocument(QStringLiteral("privacy.html"), [] { return new PrivacyPage(); }); },
              TST::body(), arrow())},
        {.padding = Insets::symmetric(0, 5)}));
    l->addSpacing(15);
    for (const QString &t : {config.footerMaker, config.footerRights}) {
        auto *f = login_parts::text(t, TST::caption());
        f->setAlignment(Qt::AlignCenter);
        l->addWidget(f);
    }
    // The stretch takes the spare height, which keeps the content together at the top.
    l->addStretch(1);
    return body;
}
