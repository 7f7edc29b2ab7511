/*
 * Builds cards for the firm's mini-program and keeps the shared ones in one process-wide list.
 * firmCard() fills a card from AppConfig and Firm::data as they stand at the call but does not
 * share it; that takes a separate shareMiniProgram().
 */
#include "util/wechat_share.h"

#include "util/app_config.h"
#include "util/firm.h"

#include <QBuffer>
#include <QImage>

namespace {
QList<WxMiniProgramCard> &sharedCards() {
    static QList<WxMiniProgramCard> cards;
    return cards;
}
} // namespace

void WeChatShare::shareMiniProgram(WxMiniProgramCard card) { sharedCards().append(std::move(card)); }

const QList<WxMiniProgramCard> &WeChatShare::shared() { return sharedCards(); }

void WeChatShare::clearShared() { sharedCards().clear(); }

WxMiniProgramCard WeChatShare::firmCard(const QString &query, const QString &title, const QString &asset) {
    const AppConfig &config = AppConfig::current();
    WxMiniProgramCard card;
    card.userName = config.wxMiniProgram;
    card.webpageUrl = config.wxFallbackPage;
    // An unset id goes in as 0. The query is appended after arg(), so a % in it stays as written.
    // Firm 3, owner 5 and "billId=7" end in "firmId=3&ownerId=5&billId=7".
    card.path = QStringLiteral("pages/home/index?firmId=%1&ownerId=%2&")
                    .arg(Firm::data.firmId.value_or(0))
                    .arg(Firm::data.ownerId.value_or(0))
                + query;
    card.title = title;
    card.description = QStringLiteral("点击查看详情");
    card.thumbnail = compressedThumbnail(asset);
    return card;
}

QByteArray WeChatShare::compressedThumbnail(const QString &asset) {
    QImage picture(QStringLiteral(":/") + asset);
    if (picture.isNull())
        return {};
    // Smaller pictures are not enlarged; 600 by 400 becomes 300 by 200.
    if (picture.width() > 300)
        picture = picture.scaledToWidth(300, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the picture is made opaque first.
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 80);
    return out;
}
