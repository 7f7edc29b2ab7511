#include "sandbox_mall.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

// The goods lists of the mall's promotions, as the SandboxMall keeps them:
//   GET mall/coupon/id_list   id → the goods ids the coupon lists
//   GET mall/limit/id_list    id → those of a limited-time discount scheme
//   GET mall/reach/id_list    id → those of a full-reduction scheme
//   GET mall/points/id_list   → those of the points programme
// Only goods the firm still has are answered, in the list's order.
namespace {

using Kind = SandboxMall::Kind;

SandboxReply firmGoods(const SandboxWorld &world, const QList<int> &ids) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (int id : ids)
        if (world.goods().find(id))
            out.push_back(id);
    return SandboxReply::ok(out);
}

SandboxReply schemeGoods(SandboxWorld &world, Kind kind, const SandboxRequest &r) {
    const std::optional<int> id = sandbox_query::intOf(r, "id");
    if (!id)
        return SandboxReply::refusal(QStringLiteral("缺少活动id"));
    if (!world.mall().scheme(kind, *id))
        return SandboxReply::refusal(QStringLiteral("活动不存在"));
    return firmGoods(world, world.mall().schemeGoods(kind, *id));
}

} // namespace

void register_mall_promote(SandboxServer &server) {
    SandboxWorld *world = &SandboxWorld::of(server);
    const QString GET = QStringLiteral("GET");
    const std::pair<const char *, Kind> kinds[] = {{"coupon", Kind::coupon}, {"limit", Kind::limit}, {"reach", Kind::reach}};
    for (const auto &[name, kind] : kinds)
        server.route(GET, QStringLiteral("mall/%1/id_list").arg(QLatin1String(name)),
                     [world, kind](const SandboxRequest &r) { return schemeGoods(*world, kind, r); });
    server.route(GET, QStringLiteral("mall/points/id_list"),
                 [world](const SandboxRequest &) { return firmGoods(*world, world->mall().pointsGoods()); });
}
