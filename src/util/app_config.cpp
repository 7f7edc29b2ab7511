/*
 * Fills an AppConfig from an ini file and the environment, driven by one table that ties each
 * setting to its two sources, its member and its check. load() only chooses the path; loadFile()
 * then walks the table, takes the environment value before the file's, checks it and stores it.
 * The first failure ends the walk and is returned as an Error, while an empty optional means
 * success. A caller must look at the result before using the output, which may be partly filled
 * after an error.
 */
#include "util/app_config.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

struct KeyDef {
    const char *iniKey;
    const char *envVar;
    // A pointer to member lets one loop write into whichever AppConfig the caller passed.
    QString AppConfig::*member;
    bool required;
    enum Kind { Host, Crypto16, Text16, Plain } kind;
};

// The part of an ini key before the slash is its section: "api/host" is host under [api]. The
// order of the rows decides which error is reported when several settings are wrong.
const KeyDef kKeys[] = {
    {"api/host", "KELVO_API_HOST", &AppConfig::apiHost, true, KeyDef::Host},
    {"cos/bucket_host", "KELVO_COS_BUCKET_HOST", &AppConfig::cosBucketHost, false, KeyDef::Host},
    {"cos/delivery_host", "KELVO_COS_DELIVERY_HOST", &AppConfig::cosDeliveryHost, false, KeyDef::Host},
    {"security/aes_key", "KELVO_AES_KEY", &AppConfig::aesKey, true, KeyDef::Crypto16},
    {"security/aes_iv", "KELVO_AES_IV", &AppConfig::aesIv, true, KeyDef::Crypto16},
    {"security/sign_salt", "KELVO_SIGN_SALT", &AppConfig::signSalt, true, KeyDef::Text16},
    {"wechat/mini_program", "KELVO_WX_MINI_PROGRAM", &AppConfig::wxMiniProgram, false, KeyDef::Plain},
    {"wechat/fallback_page", "KELVO_WX_FALLBACK_PAGE", &AppConfig::wxFallbackPage, false, KeyDef::Plain},
    {"wechat/service_corp_id", "KELVO_WX_SERVICE_CORP_ID", &AppConfig::wxServiceCorpId, false, KeyDef::Plain},
    {"wechat/service_url", "KELVO_WX_SERVICE_URL", &AppConfig::wxServiceUrl, false, KeyDef::Plain},
    {"service/web_site", "KELVO_WEB_SITE", &AppConfig::webSite, false, KeyDef::Host},
    {"service/telephone", "KELVO_SERVICE_TEL", &AppConfig::serviceTel, false, KeyDef::Plain},
    {"service/email", "KELVO_CONTACT_EMAIL", &AppConfig::contactEmail, false, KeyDef::Plain},
    {"service/footer_maker", "KELVO_FOOTER_MAKER", &AppConfig::footerMaker, false, KeyDef::Plain},
    {"service/footer_rights", "KELVO_FOOTER_RIGHTS", &AppConfig::footerRights, false, KeyDef::Plain},
};

bool isAsciiAlnum(const QString &s) {
    // isLetterOrNumber() also accepts letters of other scripts, so the range test is needed to
    // keep the value to one byte per character.
    for (QChar c : s)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    return true;
}

QString describe(const QString &file) { return file.isEmpty() ? QStringLiteral("（未找到设置文件）") : file; }

} // namespace

AppConfig &AppConfig::current() {
    // Starts with empty settings; it holds loaded ones only once a caller has passed it to load()
    // or loadFile() as the output.
    static AppConfig config;
    return config;
}

bool AppConfig::isAcceptableHost(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    // The slash is tested on the text itself, so an address with a path passes as long as it ends
    // in one.
    if (!url.isValid() || url.host().isEmpty() || !text.endsWith(QLatin1Char('/')))
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    // A host name other than localhost does not parse as an address and leaves addr null, so plain
    // http is refused for it without any name lookup. A numeric loopback host passes, a numeric
    // LAN host does not.
    const QHostAddress addr(url.host());
    return !addr.isNull() && addr.isLoopback();
}

std::optional<AppConfig::Error> AppConfig::loadFile(const QString &path, AppConfig &out) {
    // Resetting first keeps values of an earlier load from surviving where the new sources leave a
    // setting out.
    out = AppConfig();
    // QSettings can be neither copied nor moved, so it is constructed in place, and only when
    // there is a path. Without one the environment alone supplies the values.
    std::optional<QSettings> ini;
    if (!path.isEmpty()) {
        if (!QFileInfo(path).isFile())
            return Error{path, {}, QStringLiteral("找不到设置文件：%1").arg(path)};
        ini.emplace(path, QSettings::IniFormat);
        if (ini->status() != QSettings::NoError)
            return Error{path, {}, QStringLiteral("设置文件格式错误：%1").arg(path)};
        out.sourceFile = path;
    }
    for (const KeyDef &k : kKeys) {
        const QString iniKey = QString::fromLatin1(k.iniKey);
        QString value;
        QString from = describe(out.sourceFile);
        const QByteArray env = qgetenv(k.envVar);
        // An empty variable counts as unset and falls through to the file. The origin is kept in
        // `from`, so that an error names the source that really supplied the bad value.
        if (!env.isEmpty()) {
            value = QString::fromUtf8(env);
            from = QStringLiteral("环境变量 ") + QString::fromLatin1(k.envVar);
        } else if (ini) {
            value = ini->value(iniKey).toString().trimmed();
        }
        // An optional setting that is empty skips the format checks and keeps its empty default,
        // which is why a missing delivery host is no error but a missing API host is.
        if (value.isEmpty()) {
            if (k.required)
                return Error{out.sourceFile, iniKey,
                             QStringLiteral("设置缺少 %1（%2）").arg(iniKey, describe(out.sourceFile))};
            continue;
        }
        if (k.kind == KeyDef::Host && !isAcceptableHost(value))
            return Error{out.sourceFile, iniKey,
                         QStringLiteral("设置 %1 不正确（%2）：须为以“/”结尾的 https 地址，http 只用于本机地址")
                             .arg(iniKey, from)};
        if (k.kind == KeyDef::Crypto16 && (value.size() != 16 || !isAsciiAlnum(value)))
            return Error{out.sourceFile, iniKey,
                         QStringLiteral("设置 %1 不正确（%2）：须为16个英文字母或数字").arg(iniKey, from)};
        if (k.kind == KeyDef::Text16 && value.size() != 16)
            return Error{out.sourceFile, iniKey,
                         QStringLiteral("设置 %1 不正确（%2）：须为16个字符").arg(iniKey, from)};
        out.*(k.member) = value;
    }
    return std::nullopt;
}

std::optional<AppConfig::Error> AppConfig::load(const QStringList &arguments, AppConfig &out) {
    QString path;
    const qsizetype at = arguments.indexOf(QStringLiteral("--config"));
    if (at >= 0) {
        // An explicit option never falls back to the usual places: without a following argument it
        // fails here, and a path to no file fails in loadFile().
        if (at + 1 >= arguments.size())
            return Error{{}, {}, QStringLiteral("--config 后缺少设置文件路径")};
        path = arguments.at(at + 1);
    } else {
        // The first existing file wins outright; the two are not merged. When neither exists the
        // path stays empty, which loadFile() accepts.
        const QStringList candidates{
            QCoreApplication::applicationDirPath() + QStringLiteral("/kelvo.ini"),
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kelvo/kelvo.ini"),
        };
        for (const auto &c : candidates) {
            if (QFileInfo(c).isFile()) {
                path = c;
                break;
            }
        }
    }
    return loadFile(path, out);
}
