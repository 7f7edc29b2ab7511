#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A mini-program card as WeChat shares it.
struct WxMiniProgramCard {
    QString userName;   // the mini-program's WeChat user name
    QString webpageUrl; // opened where the mini-program cannot be
    QString path;       // page and query inside the mini-program
    QString title;
    QString description;
    QByteArray thumbnail; // compressed picture
    bool withShareTicket = false;
    enum class Type { release, test, preview } type = Type::release;
};

// Our own thin layer where the WeChat SDK would sit. The desktop has no
// WeChat SDK, so the cards are kept in the order shared (the tests read them).
class WeChatShare {
public:
    WeChatShare() = delete;

    static void shareMiniProgram(WxMiniProgramCard card);
    static const QList<WxMiniProgramCard> &shared();
    static void clearShared();
    // A card of the signed-in firm's mini-program, opening its home page with
    // the firm, its owner and `query` ("billId=7"), with a picture asset.
    static WxMiniProgramCard firmCard(const QString &query, const QString &title, const QString &asset);
    // A picture asset reduced for a card: at most 300 pixels wide, as JPEG.
    static QByteArray compressedThumbnail(const QString &asset);
};
