/*
 * Answers shared client calls, most of them straight from JSON data that readData fetches by
 * relative path. Two routes lean on the object store: one draws a code picture, stores it and
 * replies with its name, the other joins the store's host to an installer's name. The attribute
 * route asks the goods store first and falls back to a table of standard names. The handlers keep
 * hold of the stores taken from the server at registration, so those must live as long as the
 * routes.
 */
#include "sandbox_cos.h"
#include "sandbox_data.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

// The shared calls of the client: home advertisements (the firm's routes
// answer the home blocks, home.cpp the help list), mini-program codes, parcel
// tracking, the cloud goods catalogue, the
// standard attributes and colour groups, and the version check.
namespace {

using Json = nlohmann::ordered_json;

// Hands out a const reference: a route that alters the data must copy it first, and operator[] on
// it needs a key that exists.
const Json &readData(const char *relative) { return sandboxData(QString::fromLatin1(relative)); }

std::string text(const QString &s) { return s.toStdString(); }

// The mini-program code the service would draw for a request: 33 × 33 modules
// with the three finder squares, the others taken from the request's hash, so
// the same request gives the same picture (PNG, 430 pixels square).
QByteArray codePicture(const QByteArray &key) {
    // 33 × 12 + 2 × 17 gives the 430 pixels of a side.
    constexpr int modules = 33, cell = 12, margin = 17;
    QImage img(modules * cell + 2 * margin, modules * cell + 2 * margin, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Without a pen drawRect fills exactly one cell; an outline would spill into the neighbouring
    // module.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1A, 0x1A, 0x1A));
    QByteArray bits = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    // One hash gives 256 bits and the picture needs 33 × 33 = 1089, so hashes of the bytes so far
    // are appended until there are 160 bytes, or 1280 bits.
    while (bits.size() * 8 < modules * modules)
        bits += QCryptographicHash::hash(bits, QCryptographicHash::Sha256);
    // Gives 1 for a dark module of a finder square, 0 for a light one and -1 for a module outside
    // them, which the hash then decides.
    const auto finder = [](int x, int y) {
        for (const auto &[fx, fy] : {std::pair{0, 0}, std::pair{modules - 7, 0}, std::pair{0, modules - 7}}) {
            const int dx = x - fx, dy = y - fy;
            // The range from -1 to 7 takes in a light border one module wide around each 7 × 7
            // square, so hash bits stay off it: x = 25, y = 3 has dx = -1 from the right-hand
            // square and is light.
            if (dx >= -1 && dx <= 7 && dy >= -1 && dy <= 7)
                return (dx >= 0 && dx <= 6 && dy >= 0 && dy <= 6)
                           && (dx == 0 || dx == 6 || dy == 0 || dy == 6 || (dx >= 2 && dx <= 4 && dy >= 2 && dy <= 4))
                           ? 1
                           : 0;
        }
        return -1;
    };
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x) {
            const int f = finder(x, y);
            const int bit = y * modules + x;
            // Module x = 10, y = 9 has number 307, which is bit 3 of byte 38.
            const bool on = f >= 0 ? f == 1 : (bits[bit / 8] >> (bit % 8)) & 1;
            if (on)
                p.drawRect(margin + x * cell, margin + y * cell, cell, cell);
        }
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}

} // namespace

void register_common(SandboxServer &server) {
    SandboxCos &cos = SandboxCos::of(server);

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/ad"),
                 [](const SandboxRequest &) { return SandboxReply::ok(readData("other/sys_ad.json")["data"]); });

    server.route(QStringLiteral("POST"), QStringLiteral("mina/share/page"), [&cos](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        if (!body.is_object() || !body.contains("page_path") || !body["page_path"].is_string()
            || body["page_path"].get<std::string>().empty())
            return SandboxReply::refusal(QStringLiteral("缺少小程序页面"));
        // The whole body is the key, so other parameters for the same page give another name.
        // ordered_json keeps the order of keys, so the same fields in another order do too.
        const QByteArray key = QByteArray::fromStdString(body.dump());
        const QString name = QStringLiteral("mina/share/10001/")
                           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex())
                           + QStringLiteral(".png");
        cos.store(name, codePicture(key));
        return SandboxReply::ok(text(name));
    });

    server.route(QStringLiteral("GET"), QStringLiteral("base/cloud/logistics"), [](const SandboxRequest &r) {
        const QString code = r.queryValue(QStringLiteral("code"));
        // The length is tested first because front() needs a string that is not empty.
        if (code.size() < 10 || code.size() > 20 || !code.front().isLetterOrNumber())
            return SandboxReply::refusal(QStringLiteral("没有查询到物流信息"));
        // A copy, so the number set below stays out of the shared data.
        Json data = readData("other/logistics.json")["data"];
        data["number"] = text(code);
        return SandboxReply::ok(data);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("base/cloud/goods"), [](const SandboxRequest &r) {
        const std::string code = text(r.queryValue(QStringLiteral("barcode")));
        const Json table = readData("other/cloud_goods.json");
        if (!table.contains(code))
            return SandboxReply::refusal(QStringLiteral("商品库中没有此条码"));
        return SandboxReply::ok(table[code]);
    });

    // A type of the firm lists its own values with their own ids (those a goods
    // holds and base/attr/list adds); another type the trade's standard names.
    SandboxGoods *goods = &SandboxGoods::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("base/std/attr"), [goods](const SandboxRequest &r) {
        const int typeId = r.queryValue(QStringLiteral("type_id")).toInt();
        const int page = r.queryValue(QStringLiteral("page")).toInt();
        const int size = r.queryValue(QStringLiteral("page_size")).toInt();
        // toInt gives 0 for an absent or unreadable number, so a request without paging is refused
        // here.
        if (page < 1 || size < 1 || r.queryValue(QStringLiteral("trade_id")).isEmpty())
            return SandboxReply::refusal(QStringLiteral("分页参数不正确"));
        const QString q = r.queryValue(QStringLiteral("q"));
        const auto matches = [&q](const Json &name) {
            return q.isEmpty() || QString::fromStdString(name.get<std::string>()).contains(q);
        };
        Json all = Json::array();
        if (!sandboxFind(goods->attrTypes(), "id", typeId).is_null()) {
            std::vector<Json> own;
            for (const auto &v : goods->attrValues())
                if (v.value("type_id", 0) == typeId && matches(v.value("name", Json(""))))
                    own.push_back(v);
            // A stable sort keeps values of equal sort_id in their stored order.
            std::stable_sort(own.begin(), own.end(),
                             [](const Json &a, const Json &b) { return a.value("sort_id", 0) < b.value("sort_id", 0); });
            for (auto &v : own)
                all.push_back(std::move(v));
        } else {
            const Json table = readData("base/std_attr.json");
            const std::string type = std::to_string(typeId);
            int i = 0;
            for (const auto &n : table.contains(type) ? table[type] : Json::array()) {
                // Counted before the filter, so a name keeps its id whatever the search: the
                // second name of type 3 is 302 with sort_id 1. Up to 100 names fit before the ids
                // meet those of the next type.
                ++i;
                if (!matches(n))
                    continue;
                all.push_back({{"id", typeId * 100 + i}, {"name", n}, {"sort_id", i - 1}, {"sys", true},
                               {"type_id", typeId}, {"std", true}});
            }
        }
        Json out = Json::array();
        // Page 2 of size 10 takes entries 10 to 19; a page past the end gives an empty list, not a
        // refusal.
        for (int k = (page - 1) * size; k < int(all.size()) && k < page * size; ++k)
            out.push_back(all[size_t(k)]);
        return SandboxReply::ok(out);
    });

    // The version check: the release of the platform, its installer in the object store.
    server.route(QStringLiteral("GET"), QStringLiteral("sys/login/version"), [&cos](const SandboxRequest &r) {
        const std::string os = text(r.queryValue(QStringLiteral("os")));
        const Json releases = readData("other/release.json");
        Json data;
        data["download_url"] = "";
        data["upgrade_tips"] = nullptr;
        data["upgrade_type"] = 0;
        // A platform without a release gets its own version back, with no download and upgrade
        // type 0.
        data["ver"] = text(r.queryValue(QStringLiteral("ver")));
        if (releases.contains(os)) {
            const Json &rel = releases[os];
            data["download_url"] = text(cos.hostUrl()) + rel["object"].get<std::string>();
            data["upgrade_tips"] = rel["upgrade_tips"];
            data["upgrade_type"] = rel["upgrade_type"];
            data["ver"] = rel["ver"];
        }
        return SandboxReply::ok(data);
    });
}
