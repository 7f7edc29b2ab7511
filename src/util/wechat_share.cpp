#include "util/wechat_share.h"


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

QByteArray WeChatShare::compressedThumbnail(const QString &asset) {
    QImage picture(QStringLiteral(":/") + asset);
    if (picture.isNull())
        return {};
    if (picture.width() > 300)
        picture = picture.scaledToWidth(300, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 80);
    return out;
}
