#include "sandbox_server.h"

#include <nlohmann/json.hpp>

// Paged goods list of the garment shop, as the goods list forms page through
// it: class 1 (上衣) holds 120 goods, class 2 (裤子) exactly 100.
namespace {

using Json = nlohmann::ordered_json;

int classSize(int classId) {
    switch (classId) {
    case 1:
        return 120;
    case 2:
        return 100;
    default:
        return 0;
    }
}

Json goodsRecord(int classId, int n) {
    static const char *const kTops[] = {"圆领T恤", "衬衫", "卫衣", "针织开衫", "夹克"};
    static const char *const kPants[] = {"牛仔裤", "休闲裤", "运动裤", "西裤"};
    const bool tops = classId == 1;
    const char *base = tops ? kTops[(n - 1) % 5] : kPants[(n - 1) % 4];
    const double price = (tops ? 59.0 : 89.0) + (n % 10) * 10 + 0.5;
    return Json{{"id", classId * 1000 + n},
                {"code", QStringLiteral("%1%2").arg(tops ? "SY" : "KZ").arg(n, 4, 10, QChar('0')).toStdString()},
                {"name", (QString::fromUtf8(base) + QStringLiteral("%1").arg(n)).toStdString()},
                {"unit_name", tops ? "件" : "条"},
                {"price", price},
                {"qty", (n * 7) % 50},
                {"remark", n % 3 == 0 ? "新款" : ""}};
}

} // namespace

void register_goods_page(SandboxServer &server) {
    server.route(QStringLiteral("GET"), QStringLiteral("base/goods/page"), [](const SandboxRequest &r) {
        const int classId = r.queryValue(QStringLiteral("class_id")).toInt();
        const int page = r.queryValue(QStringLiteral("page")).toInt();
        int pageSize = r.queryValue(QStringLiteral("pageSize")).toInt();
        const int total = classSize(classId);
        // pageSize 0: the whole list at once, as the bill grids ask
        if (page < 1 || pageSize < 0 || pageSize > 500 || (pageSize == 0 && page != 1))
            return SandboxReply::refusal(QStringLiteral("分页参数错误"));
        if (pageSize == 0)
            pageSize = qMax(total, 1);
        Json list = Json::array();
        for (int n = (page - 1) * pageSize + 1; n <= qMin(total, page * pageSize); ++n)
            list.push_back(goodsRecord(classId, n));
        return SandboxReply::ok(list);
    });
}
