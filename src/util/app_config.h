#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The client's settings: where the service and the object store are, and the
// shared crypto values. They come from kelvo.ini, overridden by KELVO_* variables.
struct AppConfig {
    QString apiHost;          // origin with trailing "/"
    QString cosBucketHost;    // object store upload host (may be empty until used)
    QString cosDeliveryHost;  // object store delivery host (may be empty until used)
    QString aesKey;           // 16 ASCII letters and digits
    QString aesIv;            // 16 ASCII letters and digits
    QString signSalt;         // 16 characters, equal to the server's
    QString wxMiniProgram;    // WeChat user name of the firm's mini-program (shared bill cards)
    QString wxFallbackPage;   // web page a shared card opens where the mini-program cannot
    QString wxServiceCorpId;  // the WeChat customer-service chat: its corp id and address
    QString wxServiceUrl;
    QString webSite;          // the service's web site, https origin with trailing "/"
    QString serviceTel;       // the service's hotline
    QString contactEmail;     // the service's contact e-mail address
    QString footerMaker;      // the about page's two footer lines
    QString footerRights;
    QString sourceFile;       // the file read, empty when none

    struct Error {
        QString file;
        QString key;
        QString message; // Chinese, names the file and the key
    };

    // Finds the file: --config PATH, else kelvo.ini beside the executable, else
    // the user's config folder. Environment variables win over the file.
    static std::optional<Error> load(const QStringList &arguments, AppConfig &out);
    // Reads one file (and the environment) without searching.
    static std::optional<Error> loadFile(const QString &path, AppConfig &out);

    static AppConfig &current();

    // http:// is taken only for loopback hosts.
    static bool isAcceptableHost(const QString &url);
};
