#include "sandbox_server.h"
#include "sandbox_world.h"

#include <nlohmann/json.hpp>

// The goods of a class and its sub-classes, a page at a time, as the goods
// list forms page through them:
//   GET base/goods/page  class_id, page (from 1), pageSize (0: the whole list at once)
//                        → one page of {id, code, name, unit_name, price, qty, remark}
// A page past the end is empty, so the client's "no more" works.
void register_goods_page(SandboxServer &server) {
    server.route(QStringLiteral("GET"), QStringLiteral("base/goods/page"), [world = &SandboxWorld::of(server)](const SandboxRequest &r) {
        using Json = nlohmann::ordered_json;
        bool pageOk = false, sizeOk = false;
        const int page = r.queryValue(QStringLiteral("page")).toInt(&pageOk);
        const int pageSize = r.queryValue(QStringLiteral("pageSize")).toInt(&sizeOk);
        if (!pageOk || !sizeOk || page < 1 || pageSize < 0 || pageSize > 500 || (pageSize == 0 && page != 1))
            return SandboxReply::refusal(QStringLiteral("分页参数错误"));
        const auto found = world->goodsOfClass(r.queryValue(QStringLiteral("class_id")).toInt());
        const size_t first = pageSize == 0 ? 0 : size_t(page - 1) * size_t(pageSize);
        const size_t end = pageSize == 0 ? found.size() : std::min(found.size(), first + size_t(pageSize));
        Json list = Json::array();
        for (size_t i = first; i < end; ++i)
            list.push_back(world->goodsPageRow(*found[i]));
        return SandboxReply::ok(list);
    });
}
