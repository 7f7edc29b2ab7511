#pragma once

#include <QString>
#include <QtGlobal>

// Identities of cells, rows and columns: one process-wide counter, never reused.
quint64 mosraNewId();
// `count` ids in a row; the first is answered.
quint64 mosraNewIds(quint64 count);

// The key of a column group or group run: either a fresh identity or a value
// (stand-alone groups and runs are keyed by text).
class MosraKey {
public:
    MosraKey() : id_(mosraNewId()) {}
    static MosraKey unique() { return MosraKey(); }
    static MosraKey value(const QString &value) { return MosraKey(value); }

    bool isValueKey() const { return id_ == 0; }
    // A unique key reads "[#" + short hash + "]"; a value key its value.
    QString text() const;

    bool operator==(const MosraKey &o) const { return id_ == o.id_ && value_ == o.value_; }

private:
    explicit MosraKey(const QString &value) : id_(0), value_(value) {}
    quint64 id_;
    QString value_;
};
