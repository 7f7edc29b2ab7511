/*
 * Keeps small settings in one INI file and hands them out as texts, flags, numbers, JSON objects
 * and lists. getInstance() must have finished once before the rest does any work: it opens the
 * file and sets g_instance, which the static getters and putters reach through store(). Until then
 * writes return false and reads give none or the default. Each value goes in as text through
 * write(), which flushes to disk at once, and comes back through readText(); an object list is a
 * JSON array whose items are themselves JSON texts.
 */
#include "util/sp_util.h"

#include "util/async_mutex.h"
#include "util/token_seal.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <utility>

namespace {

SpUtil *g_instance = nullptr;
int g_opened = 0;

// Queues callers of getInstance() that arrive while the first one is still suspended inside
// init_().
AsyncMutex &lock() {
    static AsyncMutex m;
    return m;
}

// Declared early because the helpers below need it, while its body needs SpUtilAccess, which
// stands after them.
QSettings *store();

// These two keys pass through TokenSeal in putString() and getString().
bool isCredential(const QString &key) {
    return key == QLatin1String("accessToken") || key == QLatin1String("refreshToken");
}

bool write(const QString &key, const QVariant &value) {
    QSettings *s = store();
    if (!s)
        return false;
    s->setValue(key, value);
    // Flush before asking for the status, so that a file that cannot be written makes the call
    // return false.
    s->sync();
    return s->status() == QSettings::NoError;
}

std::optional<QString> readText(const QString &key) {
    QSettings *s = store();
    if (!s || !s->contains(key))
        return std::nullopt;
    const QVariant v = s->value(key);
    if (!v.canConvert<QString>())
        return std::nullopt;
    return v.toString();
}

// A string list is kept as a JSON array of texts: INI's own list form cannot
// tell a one-item list from a plain string.
std::optional<QStringList> readList(const QString &key) {
    auto text = readText(key);
    if (!text)
        return std::nullopt;
    auto doc = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (!doc.is_array())
        return std::nullopt;
    QStringList out;
    // One item that is no text voids the whole list; "[]" still gives an empty list, not none.
    for (const auto &item : doc) {
        if (!item.is_string())
            return std::nullopt;
        out.append(QString::fromStdString(item.get<std::string>()));
    }
    return out;
}

bool writeList(const QString &key, const QStringList &list) {
    nlohmann::json arr = nlohmann::json::array();
    for (const auto &s : list)
        arr.push_back(s.toStdString());
    return write(key, QString::fromStdString(arr.dump()));
}

std::optional<SpUtil::Map> parseObject(const QString &text) {
    // With exceptions off, malformed text yields a discarded value instead of throwing, so damaged
    // entries read as none.
    auto doc = SpUtil::Map::parse(text.toStdString(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    return doc;
}

} // namespace

// The friend named in the class, which lets the file-local store() reach the private prefs_. It
// stands outside the unnamed namespace because the friend declaration means the global struct.
struct SpUtilAccess {
    static QSettings *settings(SpUtil *s);
};

namespace {
QSettings *store() { return g_instance ? SpUtilAccess::settings(g_instance) : nullptr; }
} // namespace

SpUtil::SpUtil() = default;
// Defined here, where QSettings is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
SpUtil::~SpUtil() = default;

QString SpUtil::filePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kelvo/preferences.ini");
}

QCoro::Task<> SpUtil::init_() {
    // Let concurrent first callers queue on the lock before the store is ready.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const QString path = filePath();
    // The folder has to exist before the settings file can be written into it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    prefs_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
    ++g_opened;
}

QCoro::Task<SpUtil *> SpUtil::getInstance() {
    if (g_instance)
        co_return g_instance;
    co_await lock().lock();
    // Checked again under the lock: a caller that waited here finds the instance made by the one
    // before it and must not open a second store.
    if (!g_instance) {
        auto *inst = new SpUtil();
        co_await inst->init_();
        // Set only after init_() has finished, so store() never sees an instance without its
        // settings.
        g_instance = inst;
    }
    lock().unlock();
    co_return g_instance;
}

QSettings *SpUtilAccess::settings(SpUtil *s) { return s->prefs_.get(); }

bool SpUtil::isOpen() { return g_instance != nullptr; }
int SpUtil::timesOpened() { return g_opened; }

// Pointers handed out by getInstance() dangle after this; the next getInstance() opens the file
// anew and counts from 0.
void SpUtil::closeForTest() {
    delete g_instance;
    g_instance = nullptr;
    g_opened = 0;
}

bool SpUtil::putString(const QString &key, const QString &value) {
    if (!store())
        return false;
    if (isCredential(key)) {
        const QString sealed = TokenSeal::seal(value);
        if (sealed.isEmpty())
            return false; // never fall back to the clear text
        return write(key, sealed);
    }
    return write(key, value);
}

std::optional<QString> SpUtil::getString(const QString &key) {
    auto text = readText(key);
    if (text && isCredential(key))
        return TokenSeal::unseal(*text);
    return text;
}

bool SpUtil::putBool(const QString &key, bool value) {
    // Stored as a word; getBool() accepts exactly "true" and "false" and answers anything else,
    // such as "1", with the default.
    return write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool SpUtil::getBool(const QString &key, bool defValue) {
    auto text = readText(key);
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return defValue;
}

bool SpUtil::putInt(const QString &key, qint64 value) { return write(key, QString::number(value)); }

std::optional<qint64> SpUtil::getInt(const QString &key) {
    auto text = readText(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // The whole text must be an integer within 64 bits: "12" gives 12, "12.5" gives none.
    qint64 v = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

bool SpUtil::putDouble(const QString &key, double value) {
    // 17 significant digits bring back the same double: 0.1 is stored as 0.10000000000000001 and
    // reads as 0.1 again.
    return write(key, QString::number(value, 'g', 17));
}

double SpUtil::getDouble(const QString &key, double defValue) {
    auto text = readText(key);
    if (!text)
        return defValue;
    bool ok = false;
    double v = text->toDouble(&ok);
    return ok ? v : defValue;
}

bool SpUtil::putObject(const QString &key, const Map &value) {
    return write(key, QString::fromStdString(value.dump()));
}

std::optional<SpUtil::Map> SpUtil::getObject(const QString &key) {
    auto text = readText(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return parseObject(*text);
}

bool SpUtil::putObjectList(const QString &key, const QList<Map> &list) {
    QStringList texts;
    texts.reserve(list.size());
    for (const auto &m : list)
        texts.append(QString::fromStdString(m.dump()));
    return writeList(key, texts);
}

std::optional<QList<SpUtil::Map>> SpUtil::getObjectList(const QString &key) {
    auto texts = readList(key);
    if (!texts)
        return std::nullopt;
    QList<Map> out;
    out.reserve(texts->size());
    for (const auto &t : *texts) {
        auto m = parseObject(t);
        // One damaged object voids the whole list, so callers never get a silently shortened one.
        if (!m)
            return std::nullopt;
        out.append(std::move(*m));
    }
    return out;
}

QStringList SpUtil::getStringList() {
    return readList(QStringLiteral("searchHomeName")).value_or(QStringList());
}

bool SpUtil::putStringList(const QStringList &list) { return writeList(QStringLiteral("searchHomeName"), list); }

std::optional<QStringList> SpUtil::getStringList(const QString &key) { return readList(key); }

bool SpUtil::putStringList(const QString &key, const QStringList &list) { return writeList(key, list); }

// Edits the caller's list in place, newest first, and then stores it. A map lacking "key" or "id"
// counts as null there, so two maps lacking both are the same record.
void SpUtil::saveRecentMap(const Map &map, QList<Map> &list) {
    // One record is one "id" within one group ("key"): bill 5 is not goods 5.
    const auto idOf = [](const Map &m) {
        return std::pair(m.contains("key") ? m.at("key") : Map(), m.contains("id") ? m.at("id") : Map());
    };
    const auto id = idOf(map);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (idOf(list[i]) == id) {
            list.removeAt(i);
            break;
        }
    }
    list.prepend(map);
    // With 20 records and a new one the list reaches 21 and the oldest goes; a repeated record was
    // taken out above, so the size stays. The loop also trims a longer list passed in.
    while (list.size() > 20)
        list.removeLast();
    putObjectList(QStringLiteral("searchHomeItem"), list);
}

// Stores an empty list rather than removing the key, so a later getObjectList() gives an empty
// list, not none.
bool SpUtil::clearRecentObject() { return putObjectList(QStringLiteral("searchHomeItem"), {}); }

bool SpUtil::remove(const QString &key) {
    QSettings *s = store();
    if (!s)
        return false;
    // QSettings also drops the keys below this one: removing "a" takes "a/b" with it.
    s->remove(key);
    s->sync();
    return s->status() == QSettings::NoError;
}
