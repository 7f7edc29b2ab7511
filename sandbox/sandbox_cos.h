#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QHttpServer;
class SandboxServer;

// The object store of the sandbox: the bucket host (PUT of raw bytes under a
// signature that "other/cos/sign" issued) and the delivery host (GET of stored
// objects, with the "?imageMogr2/…" processing suffixes accepted) on a listener
// of their own. It belongs to one SandboxServer, which issues its signatures.
class SandboxCos : public QObject {
    Q_OBJECT
public:
    explicit SandboxCos(SandboxServer &server);
    ~SandboxCos() override;
    // The store of a sandbox (every sandbox has one).
    static SandboxCos &of(SandboxServer &server);

    // Returns the port, 0 on failure.
    quint16 listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return port_; }
    QString hostUrl() const; // "http://127.0.0.1:PORT/"

    // Names the store takes: folder(s), "/", the firm id, "/", a file name with an
    // extension, made of safe characters only.
    static bool isValidName(const QString &name);
    // A signature for one object and method, valid for an hour.
    QString sign(const QString &name, const QString &method) const;
    bool verify(const QString &authorization, const QString &name, const QString &method) const;

    bool contains(const QString &name) const { return made(name); }
    QByteArray object(const QString &name) const { return made(name) ? objects_.value(name) : QByteArray(); }
    // Objects made on first request (the demo firms' goods pictures): a name the
    // store does not hold yet is asked of the maker; bytes it gives are stored.
    using Maker = std::function<QByteArray(const QString &name)>;
    void setMaker(Maker maker) { maker_ = std::move(maker); }
    QStringList names() const { return objects_.keys(); }
    void store(const QString &name, const QByteArray &bytes) { objects_.insert(name, bytes); }
    void remove(const QStringList &names);

    // Test hooks: the next request for `name` (PUT or GET) gets the connection
    // closed midway instead of an answer; the name "*" stands for any name.
    void dropNext(const QString &method, const QString &name);
    // Every request the listener received, as "METHOD /name?query".
    const QStringList &requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    // The installer offered by the sandbox's version check.
    static constexpr const char *kInstallerName = "release/windows/3.1.0/KelvoSetup-3.1.0.exe";
    static QByteArray installerBytes();

private:
    QByteArray signature(const QString &name, const QString &method, qint64 start, qint64 end) const;
    // Does the store hold the object, asking the maker for one it lacks?
    bool made(const QString &name) const;

    SandboxServer &server_;
    std::unique_ptr<QHttpServer> http_;
    quint16 port_ = 0;
    QByteArray secret_;
    mutable QHash<QString, QByteArray> objects_; // grows by what the maker draws
    Maker maker_;
    QSet<QString> removed_; // deleted by the client: not drawn again
    QSet<QString> drops_; // "PUT goods/1/a.jpg"
    QStringList requests_;
};
