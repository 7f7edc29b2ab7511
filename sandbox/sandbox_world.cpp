#include "sandbox_world.h"

#include "sandbox_data.h"
#include "sandbox_generator.h"
#include "sandbox_server.h"

#include <QMutex>
#include <QMutexLocker>
#include <map>
#include <memory>

SandboxWorld::SandboxWorld(QObject *parent) : QObject(parent) { bind(); }

SandboxWorld::SandboxWorld(const SandboxWorld &from, QObject *parent)
    : QObject(parent),
      units(from.units),
      warehouses(from.warehouses),
      shops(from.shops),
      staff(from.staff),
      owners(from.owners),
      goodsClasses(from.goodsClasses),
      priceLevels(from.priceLevels),
      subjects(from.subjects),
      modules(from.modules),
      attrTypes(from.attrTypes),
      attrs(from.attrs),
      skuGroups(from.skuGroups),
      stdSkuGroups(from.stdSkuGroups),
      firmName(from.firmName),
      today(from.today),
      goods_(from.goods_),
      stock_(from.stock_),
      opening_(from.opening_),
      bills_(from.bills_),
      partners_(from.partners_) {
    bind();
}

SandboxWorld::~SandboxWorld() = default;

void SandboxWorld::bind() {
    goods_.world_ = this;
    stock_.world_ = this;
    opening_.world_ = this;
    bills_.world_ = this;
    bills_.ledger_ = {
        .partner = [this](int id) { const Json *p = partners_.partner(id); return p ? *p : Json(); },
        .openBill = [this](int id) { const Json *b = partners_.openBill(id); return b ? *b : Json(); },
        .post = [this](const Json &bill, int sign) { partners_.post(bill, sign); },
    };
}

SandboxWorld::Firm SandboxWorld::firmNamed(const QString &name) {
    if (name == QLatin1String("food"))
        return Firm::food;
    if (name == QLatin1String("electronics"))
        return Firm::electronics;
    if (name == QLatin1String("large"))
        return Firm::large;
    return Firm::garment;
}

const SandboxWorld &SandboxWorld::prototype(Firm firm) {
    static QMutex lock;
    // kept to the end of the process and never torn down: nothing needs it freed
    static auto *made = new std::map<Firm, std::unique_ptr<SandboxWorld>>;
    QMutexLocker locked(&lock);
    auto &world = (*made)[firm];
    if (!world)
        world = make(firm, QDate::currentDate());
    return *world;
}

std::unique_ptr<SandboxWorld> SandboxWorld::make(Firm firm, const QDate &today) {
    std::unique_ptr<SandboxWorld> world(new SandboxWorld());
    SandboxGenerator(*world).generate(firm, today);
    return world;
}

SandboxWorld &SandboxWorld::of(SandboxServer &server) {
    if (auto *world = server.findChild<SandboxWorld *>(QString(), Qt::FindDirectChildrenOnly))
        return *world;
    const Firm firm = firmNamed(server.options().firm);
    if (firm == Firm::large) {
        // made for its one sandbox: a kept prototype would hold the large firm twice
        SandboxWorld *world = make(firm, QDate::currentDate()).release();
        world->setParent(&server);
        return *world;
    }
    return *new SandboxWorld(prototype(firm), &server);
}

SandboxWorld::Json SandboxWorld::findIn(const Json &list, int id) { return sandboxFind(list, "id", id); }

void SandboxWorld::loadHandWritten() {
    const auto dataOf = [](const char *file) -> const Json & {
        const Json &d = sandboxData(QString::fromLatin1(file));
        return d.is_object() && d.contains("data") ? d.at("data") : d;
    };
    units = dataOf("base/unit.json");
    warehouses = dataOf("base/whse.json");
    shops = dataOf("base/shop_list.json");
    staff = sandboxData(QStringLiteral("firm/staff.json")).at("users");
    owners = dataOf("base/owner.json");
    goodsClasses = dataOf("base/goods_class_tree.json");
    priceLevels = dataOf("base/price_level.json");
    subjects = dataOf("subject/subjects.json");
    modules = dataOf("base/module.json");
    attrTypes = dataOf("base/attr_type.json");
    // Every value of every attribute type, with the fuller record where the value list has one.
    const Json &known = dataOf("base/attr.json");
    attrs = Json::array();
    for (const auto &type : dataOf("base/attr_package.json")) {
        int sort = 0;
        for (const auto &v : type.value("attr_list", Json::array())) {
            Json value = sandboxFind(known, "id", v.value("id", 0));
            if (value.is_null())
                value = Json{{"id", v.value("id", 0)}, {"name", v.value("name", std::string())}, {"sort_id", sort},
                             {"sys", false}, {"type_id", type.value("type_id", 0)}, {"std", false}};
            value.erase("select");
            value["sort_id"] = sort++;
            attrs.push_back(std::move(value));
        }
    }
    const Json &groups = sandboxData(QStringLiteral("base/sku_groups.json"));
    skuGroups = groups.at("own");
    stdSkuGroups = groups.at("standard");
    firmName = QStringLiteral("锦绣服饰");

    for (const auto &g : sandboxData(QStringLiteral("bill_goods/goods.json")).at("goods"))
        goods_.add(g);

    const Json &stock = sandboxData(QStringLiteral("stock/stock.json"));
    const auto keyOf = [](const Json &row) {
        return SandboxStock::Key{row.value("whse_id", 0), row.value("goods_id", 0), row.value("spec_id", 0),
                                 row.value("size_id", 0), row.value("color_id", 0)};
    };
    for (const auto &row : stock.at("skus"))
        stock_.add(keyOf(row), row.value("qty", 0.0));
    for (const auto &row : stock.at("batches")) {
        const int id = row.value("id", 0);
        const int next = std::max(stock_.nextBatchId_, id + 1);
        stock_.nextBatchId_ = id; // the batches keep their ids
        stock_.addBatch(keyOf(row), QString::fromStdString(row.value("code", std::string())),
                        QString::fromStdString(row.value("prod_date", std::string())), row.value("qty", 0.0),
                        row.value("price", 0.0));
        stock_.nextBatchId_ = next;
    }
    for (const auto &row : stock.at("serials")) {
        QStringList sns;
        for (const auto &sn : row.at("sn"))
            sns.append(QString::fromStdString(sn.get<std::string>()));
        stock_.addSerials(keyOf(row), sns);
    }

    // The hand-written open bills become bills of the world (the generator
    // posts them), so a partner starts the year with its debt less theirs.
    QHash<int, double> openEffect;
    for (const auto &b : sandboxData(QStringLiteral("partner/open_bills.json"))) {
        if (b.value("status", 0) < 1)
            continue;
        const int typeId = b.value("type_id", 0);
        const double sign = typeId == 2 || typeId == 5 ? -1 : 1;
        openEffect[b.value("tp_id", 0)] += sign * (b.value("final_total", 0.0) - b.value("cash_money", 0.0));
    }
    for (const char *file : {"partner/customers.json", "partner/suppliers.json"})
        for (const auto &p : sandboxData(QString::fromLatin1(file)))
            partners_.add(p, p.value("debt", 0.0) - openEffect.value(p.value("id", 0)));
    for (const auto &a : sandboxData(QStringLiteral("partner/addresses.json")))
        partners_.addAddress(a);
}
