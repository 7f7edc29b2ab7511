#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>
#include <variant>

// One object to upload: a text value is a local file whose contents go up, bytes go as they are.
struct CosUpload {
    QString name;
    std::variant<QString, QByteArray> value;
    bool operator==(const CosUpload &) const = default;
};

// Object name → value, in insertion order; a name given again replaces its value.
class CosUploadMap {
public:
    void insert(const QString &name, std::variant<QString, QByteArray> value);
    const QList<CosUpload> &entries() const { return entries_; }
    QStringList names() const;
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    bool contains(const QString &name) const;
    bool operator==(const CosUploadMap &) const = default;

private:
    QList<CosUpload> entries_;
};

// Puts objects into the cloud object store and removes them. The client holds
// no storage credentials: the service signs each PUT, the bytes go straight to
// the bucket host, deletions go through the service.
class TencentCos {
public:
    static TencentCos &instance();

    // The signature of one object; "" when the request failed, none when the reply carried none.
    QCoro::Task<std::optional<QString>> getCosSign(QString name);
    // Name → signature; empty (no request) for no names, empty when the request
    // failed, none when the reply carried none.
    QCoro::Task<std::optional<QHash<QString, QString>>> getCosSignList(QStringList names);

    // One object: the file's contents when `filePath` is given, else `bytes`. True when stored.
    QCoro::Task<bool> upload(QString name, std::optional<QByteArray> bytes, QString filePath = {});
    // Every object of the map, side by side; true only when each one was stored.
    // On a failure the objects of the batch that were stored are removed again.
    QCoro::Task<bool> uploadList(CosUploadMap map);
    // Removes objects through the service ("delete" in the service's words).
    QCoro::Task<bool> remove(QStringList names);
    // After a record was saved: uploads its new objects and, only when all are
    // stored, removes the ones it no longer uses.
    QCoro::Task<bool> sync(CosUploadMap uploads, QStringList obsolete);

    // HTTPS to the bucket host with "/" + name.
    static QString uploadUrl(const QString &name);

private:
    TencentCos() = default;
    QCoro::Task<bool> put_(QString name, QByteArray bytes, QString sign);
};
