/*
 * Sends the user to one of the service's web documents and shows a small page that can open it
 * again. loadData() and the button in buildBody() both go through open(), which asks address() for
 * the full address when it is called. The two concrete pages at the end only supply a heading, a
 * document name and an object name.
 */
#include "pages/login/agreement_page.h"

#include "forms/login/login_parts.h"
#include "util/app_config.h"
#include "util/image_utils.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

WebDocumentPage::WebDocumentPage(QString title, QString document, QWidget *parent)
    : InfoPageState(parent), title_(std::move(title)), document_(std::move(document)) {}

QString WebDocumentPage::address(const QString &document) {
    QString site = AppConfig::current().webSite;
    // With no site configured the result is empty, which open() takes as nothing to launch.
    if (site.isEmpty())
        return QString();
    // Joins with exactly one slash: "host" and "host/" both give "host/agreement.html".
    if (!site.endsWith(QLatin1Char('/')))
        site.append(QLatin1Char('/'));
    return site + document;
}

void WebDocumentPage::open() const {
    const QString url = address(document_);
    if (!url.isEmpty())
        ImageUtils::launchUrl(QUrl(url));
}

QCoro::Task<> WebDocumentPage::loadData() {
    open();
    // Nothing is awaited here; co_return is what makes this function a coroutine that yields the
    // declared task.
    co_return;
}

QList<QWidget *> WebDocumentPage::buildHeaderActions() { return {login_parts::closeButton(this)}; }

QWidget *WebDocumentPage::buildBody() {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(20, 30, 20, 30);
    auto *note = login_parts::text(QStringLiteral("已在浏览器中打开") + title_, TST::hint());
    note->setAlignment(Qt::AlignCenter);
    l->addWidget(note);
    auto *again = login_parts::button(address(document_), TST::smallPrimaryBold(), [this] { open(); });
    again->setObjectName(QStringLiteral("documentLink"));
    l->addWidget(again, 0, Qt::AlignHCenter);
    l->addStretch(1);
    return body;
}

AgreementPage::AgreementPage(QWidget *parent)
    : WebDocumentPage(QStringLiteral("用户协议"), QStringLiteral("agreement.html"), parent) {
    setObjectName(QStringLiteral("AgreementPage"));
}

PrivacyPage::PrivacyPage(QWidget *parent)
    : WebDocumentPage(QStringLiteral("隐私政策"), QStringLiteral("privacy.html"), parent) {
    setObjectName(QStringLiteral("PrivacyPage"));
}
