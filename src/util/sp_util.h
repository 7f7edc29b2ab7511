#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class QSettings;

// The device's preference store. Maps are JSON objects; the token pair is
// sealed at rest (see TokenSeal) and read back in the clear.
class SpUtil {
public:
    using Map = nlohmann::ordered_json;

    static QCoro::Task<SpUtil *> getInstance();
    static bool isOpen();

    static bool putString(const QString &key, const QString &value);
    static std::optional<QString> getString(const QString &key);
    static bool putBool(const QString &key, bool value);
    static bool getBool(const QString &key, bool defValue = false);
    static bool putInt(const QString &key, qint64 value);
    static std::optional<qint64> getInt(const QString &key);
    static bool putDouble(const QString &key, double value);
    static double getDouble(const QString &key, double defValue);
    static bool putObject(const QString &key, const Map &value);
    static std::optional<Map> getObject(const QString &key);
    static bool putObjectList(const QString &key, const QList<Map> &list);
    static std::optional<QList<Map>> getObjectList(const QString &key);
    template <class T>
    static std::optional<QList<T>> getObjList(const QString &key, const std::function<T(const Map &)> &convert) {
        auto maps = getObjectList(key);
        if (!maps)
            return std::nullopt;
        QList<T> out;
        out.reserve(maps->size());
        for (const auto &m : *maps)
            out.append(convert(m));
        return out;
    }
    static QStringList getStringList();
    static bool putStringList(const QStringList &list);
    // A list of texts under a key, kept whole (a text may hold ","); none when
    // the key holds no such list.
    static std::optional<QStringList> getStringList(const QString &key);
    static bool putStringList(const QString &key, const QStringList &list);
    static void saveRecentMap(const Map &map, QList<Map> &list);
    static bool clearRecentObject();
    static bool remove(const QString &key);

    // Path of the preference file (INI).
    static QString filePath();
    // Tests: how often the platform store was opened, and a way to start over.
    static int timesOpened();
    static void closeForTest();

    ~SpUtil();

private:
    SpUtil();
    QCoro::Task<> init_();

    friend struct SpUtilAccess;
    std::unique_ptr<QSettings> prefs_;
};
