/*
 * Builds, copies and hands out the worlds of a sandbox, each holding one firm's master data,
 * stock, bills, partners and books. A kept prototype per firm and day is generated once and copied
 * for each server, except for the large firm, which is generated directly. Each world is a child
 * of its server and is found again by its object name. For a request of another firm's account,
 * the contents of that firm's world are swapped into the live one and swapped back afterwards.
 * Parts of a world point back to it, so bind must run after they are copied, replaced or swapped.
 */
#include "sandbox_world.h"
#include "clock/clock.h"

#include "sandbox_accounts.h"
#include "sandbox_data.h"
#include "sandbox_cos.h"
#include "sandbox_generator.h"
#include "sandbox_pictures.h"
#include "sandbox_server.h"

#include <QMutex>
#include <cmath>
#include <QMutexLocker>
#include <QSet>
#include <map>
#include <memory>

SandboxWorld::SandboxWorld(QObject *parent) : QObject(parent) { bind(); }

// The copied parts still point to the world they came from until bind runs. The member list here
// matches the one in swapContents, and a new data member belongs in both. The QObject side, with
// its parent and name, is not copied.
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
      systemConfig(from.systemConfig),
      billTypes(from.billTypes),
      skuGroups(from.skuGroups),
      stdSkuGroups(from.stdSkuGroups),
      printTemplates(from.printTemplates),
      labelTemplates(from.labelTemplates),
      firmName(from.firmName),
      firmId(from.firmId),
      today(from.today),
      goods_(from.goods_),
      stock_(from.stock_),
      opening_(from.opening_),
      bills_(from.bills_),
      partners_(from.partners_),
      money_(from.money_),
      books_(from.books_),
      mall_(from.mall_),
      priceTrack_(from.priceTrack_),
      firm_(from.firm_) {
    bind();
}

SandboxWorld::~SandboxWorld() = default;

sandbox_pictures::Trade SandboxWorld::trade() const {
    switch (firm_) {
    case Firm::food:
    case Firm::household: return sandbox_pictures::Trade::food; // packaged goods too
    case Firm::electronics: return sandbox_pictures::Trade::electronics;
    default: return sandbox_pictures::Trade::garment;
    }
}

// Sets the back pointers and the functions through which the bill store reaches the partners.
// Those functions capture this world, so a bill store taken from another world would post to that
// world's partners until this has run. They look partners_ up at call time and hand out copies, or
// a null JSON when the id is unknown.
void SandboxWorld::bind() {
    goods_.world_ = this;
    stock_.world_ = this;
    opening_.world_ = this;
    bills_.world_ = this;
    books_.world_ = this;
    priceTrack_.world_ = this;
    bills_.ledger_ = {
        .partner = [this](int id) { const Json *p = partners_.partner(id); return p ? *p : Json(); },
        .openBill = [this](int id) { const Json *b = partners_.openBill(id); return b ? *b : Json(); },
        .post = [this](const Json &bill, int sign) { partners_.post(bill, sign); },
    };
}

// Names match exactly, in lower case; anything else, the empty name included, gives the garment
// firm.
SandboxWorld::Firm SandboxWorld::firmNamed(const QString &name) {
    if (name == QLatin1String("food"))
        return Firm::food;
    if (name == QLatin1String("electronics"))
        return Firm::electronics;
    if (name == QLatin1String("large"))
        return Firm::large;
    if (name == QLatin1String("household"))
        return Firm::household;
    return Firm::garment;
}

const SandboxWorld &SandboxWorld::prototype(Firm firm) {
    static QMutex lock;
    // kept to the end of the process and never torn down: nothing needs it freed
    // One a day: a test that puts the clock on another day gets that day's world.
    static auto *made = new std::map<std::pair<Firm, QDate>, std::unique_ptr<SandboxWorld>>;
    const QDate today = Clock::today();
    // The lock is held while the world is made, so a second thread waits and gets the same one.
    // The mutex is not recursive, so nothing that runs inside make may ask for a prototype.
    // Entries are not removed, so the returned reference stays good.
    QMutexLocker locked(&lock);
    auto &world = (*made)[{firm, today}];
    if (!world)
        world = make(firm, today);
    return *world;
}

std::unique_ptr<SandboxWorld> SandboxWorld::make(Firm firm, const QDate &today) {
    std::unique_ptr<SandboxWorld> world(new SandboxWorld());
    SandboxGenerator(*world).generate(firm, today);
    return world;
}

namespace sandbox_world {

const QString kLiveName = QStringLiteral("world");

// The name may be the goods' main photo or any text entry of its photo list; entries of other
// kinds are passed over.
bool showsPicture(const SandboxWorld::Json &goods, const std::string &name) {
    if (goods.value("photo", std::string()) == name)
        return true;
    const auto list = goods.find("photo_list");
    if (list != goods.end() && list->is_array())
        for (const auto &p : *list)
            if (p.is_string() && p.get<std::string>() == name)
                return true;
    return false;
}

// The picture of a goods of one of the sandbox's firms, drawn once per process.
QByteArray pictureOf(SandboxServer &server, const QString &name) {
    static QMutex lock;
    static auto *drawn = new QHash<QString, QByteArray>; // kept to the end of the process
    {
        QMutexLocker locked(&lock);
        // The cache is shared by all servers of the process and goes by name alone, so a picture
        // once drawn is returned even if its goods has changed since.
        if (const auto it = drawn->constFind(name); it != drawn->constEnd())
            return *it;
    }
    const std::string wanted = name.toStdString();
    // Every world of the server is searched, because the name may belong to a goods of a sister or
    // a registered firm. In each world the goods come before the shop's own pictures.
    for (const SandboxWorld *world : server.findChildren<SandboxWorld *>(QString(), Qt::FindDirectChildrenOnly)) {
        for (const auto &g : world->goods().all()) {
            if (!showsPicture(g, wanted))
                continue;
            // Drawing runs without the lock, so other threads can read the cache meanwhile; two of
            // them may draw the same picture, and the later insert stays. The format is the text
            // after the last dot in lower case, so "a.JPG" asks for "jpg".
            const QByteArray bytes = sandbox_pictures::draw(world->trade(), g, name.section(u'.', -1).toLower());
            QMutexLocker locked(&lock);
            drawn->insert(name, bytes);
            return bytes;
        }
        if (world->mall().names(name)) // banners, brochure backgrounds, the shop's picture
            return sandboxMallPicture(name, world->trade(), world->mall().classOfPicture(name));
    }
    return {};
}

// These names are keys for findChild: each firm needs its own, different from the live world's
// name and from those of registered accounts.
QString nameOf(SandboxWorld::Firm firm) {
    switch (firm) {
    case SandboxWorld::Firm::food: return QStringLiteral("world:food");
    case SandboxWorld::Firm::electronics: return QStringLiteral("world:electronics");
    case SandboxWorld::Firm::large: return QStringLiteral("world:large");
    case SandboxWorld::Firm::household: return QStringLiteral("world:household");
    case SandboxWorld::Firm::garment: break;
    }
    return QStringLiteral("world:garment");
}

} // namespace sandbox_world

// The first call for a server makes its live world and sets the picture maker and the request
// scope; later calls just find the child. The firm comes from the server's options.
SandboxWorld &SandboxWorld::of(SandboxServer &server) {
    if (auto *world = server.findChild<SandboxWorld *>(sandbox_world::kLiveName, Qt::FindDirectChildrenOnly))
        return *world;
    const Firm firm = firmNamed(server.options().firm);
    SandboxWorld *world = nullptr;
    if (firm == Firm::large) // made for its one sandbox: a kept prototype would hold the large firm twice
        world = make(firm, Clock::today()).release();
    else
        world = new SandboxWorld(prototype(firm));
    // The server now owns the world and deletes it with itself. Parent and name are both needed
    // for the look-up at the top, without which the next call would make a second world.
    world->setParent(&server);
    world->setObjectName(sandbox_world::kLiveName);
    SandboxCos::of(server).setMaker([&server](const QString &name) { return sandbox_world::pictureOf(server, name); });
    // A request of a sister firm's account runs with that firm in the world the routes hold.
    server.setScope([&server](const SandboxRequest &r) -> std::function<void()> {
        // The live object keeps its address while its contents change, so references held by the
        // routes stay good. A registered account's own firm is tried before the built-in sister
        // firms.
        SandboxWorld &live = of(server);
        if (SandboxWorld *own = ofRegistered(server, r.account)) {
            live.swapContents(*own);
            // A swap is its own inverse, so the returned function puts both worlds back by
            // swapping the same pair again. Changes made during the request therefore end up in
            // the other firm's world.
            return [&live, own] { live.swapContents(*own); };
        }
        const std::optional<Firm> firm = firmOfAccount(r.account);
        // An empty function means nothing was swapped and there is nothing to undo.
        if (!firm || *firm == live.firm_)
            return {};
        SandboxWorld *other = &of(server, *firm);
        live.swapContents(*other);
        return [&live, other] { live.swapContents(*other); };
    });
    return *world;
}

// Gives the live world when it holds this firm, else a world for the firm that is made at the
// first call and kept as a child of the server.
SandboxWorld &SandboxWorld::of(SandboxServer &server, Firm firm) {
    SandboxWorld &live = of(server);
    if (firm == live.firm_)
        return live;
    const QString name = sandbox_world::nameOf(firm);
    if (auto *world = server.findChild<SandboxWorld *>(name, Qt::FindDirectChildrenOnly))
        return *world;
    SandboxWorld *world = firm == Firm::large ? make(firm, Clock::today()).release()
                                              : new SandboxWorld(prototype(firm));
    world->setParent(&server);
    world->setObjectName(name);
    return *world;
}

// The world of an account that registered a firm of its own, or null when there is none. It is
// built at the first call and found by the account's name after that, so the registration record
// is read into it just once.
SandboxWorld *SandboxWorld::ofRegistered(SandboxServer &server, const QString &account) {
    const SandboxNewFirms::Firm *f = account.isEmpty() ? nullptr : SandboxNewFirms::of(server).firmOf(account);
    if (!f)
        return nullptr;
    const QString name = QStringLiteral("world:registered:") + account;
    if (auto *world = server.findChild<SandboxWorld *>(name, Qt::FindDirectChildrenOnly))
        return world;
    Firm trade = Firm::garment;
    // The trade picks the prototype whose master data the new firm starts from; a missing or other
    // id gives garment.
    switch (f->info.value("trade_id", 0)) {
    case 2: trade = Firm::food; break;
    case 3: trade = Firm::electronics; break;
    case 4: trade = Firm::household; break;
    default: break;
    }
    auto *world = new SandboxWorld(prototype(trade));
    // The prototype's stock, bills, books and money go first, then its goods and partners. The
    // fresh goods object has no world yet, hence the bind before partners are added.
    world->clearBusiness();
    world->goods_ = SandboxGoods();
    world->partners_ = SandboxPartners();
    world->bind();
    for (const Json &p : f->partners)
        world->partners_.add(p, p.value("debt", 0.0));
    world->warehouses = f->warehouses;
    world->owners = f->owners;
    world->staff = Json::array();
    // The staff list gets just the owner whose code is the account, with the record's id repeated
    // as owner_id. If no code matches, the list stays empty.
    for (const Json &o : f->owners)
        if (o.value("code", std::string()) == account.toStdString()) {
            Json user = o;
            user["owner_id"] = o.value("id", 0);
            world->staff.push_back(std::move(user));
        }
    world->firmName = QString::fromStdString(f->info.value("firm_name", std::string()));
    world->firmId = f->info.value("firm_id", 0);
    world->setParent(&server);
    world->setObjectName(name);
    return world;
}

// Finds the sister firm by the firm id in the account's login record. None, for an unknown account
// or any other id, leaves the request in the live world.
std::optional<SandboxWorld::Firm> SandboxWorld::firmOfAccount(const QString &account) {
    if (account.isEmpty())
        return std::nullopt;
    const auto record = sandboxLoginRecord(account);
    const int firmId = record ? record->value("firm_id", 0) : 0;
    if (firmId == 10002)
        return Firm::food;
    if (firmId == 10003)
        return Firm::electronics;
    if (firmId == 10004)
        return Firm::household;
    return std::nullopt;
}

// Exchanges the data of two worlds while each object keeps its address, parent and name. Both need
// bind afterwards, since the swapped parts still point to the world they left.
void SandboxWorld::swapContents(SandboxWorld &other) {
    using std::swap;
    swap(units, other.units);
    swap(warehouses, other.warehouses);
    swap(shops, other.shops);
    swap(staff, other.staff);
    swap(owners, other.owners);
    swap(goodsClasses, other.goodsClasses);
    swap(priceLevels, other.priceLevels);
    swap(subjects, other.subjects);
    swap(modules, other.modules);
    swap(attrTypes, other.attrTypes);
    swap(attrs, other.attrs);
    swap(systemConfig, other.systemConfig);
    swap(billTypes, other.billTypes);
    swap(skuGroups, other.skuGroups);
    swap(stdSkuGroups, other.stdSkuGroups);
    swap(printTemplates, other.printTemplates);
    swap(labelTemplates, other.labelTemplates);
    swap(firmName, other.firmName);
    swap(firmId, other.firmId);
    swap(today, other.today);
    swap(goods_, other.goods_);
    swap(stock_, other.stock_);
    swap(opening_, other.opening_);
    swap(bills_, other.bills_);
    swap(partners_, other.partners_);
    swap(money_, other.money_);
    swap(books_, other.books_);
    swap(mall_, other.mall_);
    swap(priceTrack_, other.priceTrack_);
    swap(firm_, other.firm_);
    bind();
    other.bind();
}

// The pointers lead into the world's goods list, so they hold only as long as that list is not
// changed.
std::vector<const SandboxWorld::Json *> SandboxWorld::goodsOfClass(int classId) const {
    std::vector<const Json *> out;
    forGoodsOfClass(classId, [&out](const Json &g) {
        out.push_back(&g);
        return true;
    });
    return out;
}

// Visits the goods of a class and of all classes below it, until the visitor returns false. Class
// 0 means all goods, and an unknown class visits none.
void SandboxWorld::forGoodsOfClass(int classId, const std::function<bool(const Json &)> &visit) const {
    QSet<int> classes;
    if (classId != 0) {
        if (findIn(goodsClasses, classId).is_null())
            return;
        classes.insert(classId);
        // the tree is flat, parents first: one pass takes every descendant
        for (bool grew = true; grew;) {
            // Passes repeat until one adds nothing, so the order of the list does not matter. With
            // 2 under 1 and 3 under 2, listed as 3, 2, the first pass takes 2, the second takes 3
            // and the third ends the loop.
            grew = false;
            for (const auto &c : goodsClasses)
                if (classes.contains(c.value("par_id", 0)) && !classes.contains(c.value("id", 0)))
                    grew = classes.insert(c.value("id", 0)) != classes.end();
        }
    }
    for (const Json &g : goods_.all())
        if ((classId == 0 || classes.contains(g.value("class_id", 0))) && !visit(g))
            return;
}

// The price is the one under key "2" of the goods' default spec, or 0 when that is missing. The
// quantity covers every warehouse in base units.
SandboxWorld::Json SandboxWorld::goodsPageRow(const Json &g) const {
    const int id = g.value("id", 0);
    double price = 0;
    const Json spec = sandboxFind(g.value("specs", Json::array()), "id", g.value("default_spec_id", Json()));
    if (spec.is_object() && spec.contains("prices"))
        price = spec["prices"].value("2", 0.0);
    double qty = 0;
    for (const SandboxStock::Sku &s : stock_.skus(0, id))
        qty += s.qty * goods_.unitRate(id, s.key.specId);
    Json row;
    row["id"] = id;
    row["code"] = g.value("code", std::string());
    row["name"] = g.value("name", std::string());
    row["unit_name"] = g.value("unit_name", std::string());
    row["price"] = price;
    row["qty"] = qty;
    row["remark"] = g.value("comment", std::string());
    return row;
}

SandboxWorld::Json SandboxWorld::findIn(const Json &list, int id) { return sandboxFind(list, "id", id); }

// Bill types are keyed by "type_id", so findIn, which looks at "id", does not serve here.
SandboxWorld::Json SandboxWorld::billType(int typeId) const { return sandboxFind(billTypes, "type_id", typeId); }

// max_number holds the next number to give out: at 41 the call returns 41 and stores 42. A type
// not in the list gives 1 each time, with nothing stored.
int SandboxWorld::takeBillNumber(int typeId) {
    for (auto &t : billTypes)
        if (t.value("type_id", -1) == typeId) {
            const int n = t.value("max_number", 1);
            t["max_number"] = n + 1;
            return n;
        }
    return 1;
}

// Master data such as goods, warehouses and the shop stays as it is; so do the bill types, whose
// number counters therefore do not go back to the backup's.
void SandboxWorld::takeBusinessOf(const SandboxWorld &backup) {
    stock_ = backup.stock_;
    opening_ = backup.opening_;
    bills_ = backup.bills_;
    partners_ = backup.partners_;
    money_ = backup.money_;
    books_ = backup.books_;
    priceTrack_ = backup.priceTrack_;
    bind();
}

// Empties the business but keeps goods, warehouses and the partners themselves, whose debt becomes
// 0. Fresh stock objects also start their row and batch ids again at 120001 and 7001, and they
// have no world until bind runs.
void SandboxWorld::clearBusiness() {
    stock_ = SandboxStock();
    opening_ = SandboxStock();
    money_ = SandboxMoney();
    books_.clear();
    priceTrack_.clear();
    bills_.forgetAll();
    for (auto &p : partners_.partners_)
        p["debt"] = 0.0;
    // The lists and the look-ups beside them are emptied together, so that no look-up is left
    // without its record.
    partners_.accounts_ = Json::array();
    partners_.openBills_ = Json::array();
    partners_.accountAt_.clear();
    partners_.openBillAt_.clear();
    partners_.openingDebt_.clear();
    partners_.postings_.clear();
    bind();
}

// Fills the world from the data files. The firm must be set before this runs, as it decides
// whether the goods, stock and partners are read too. Partners must be in before the tracked
// prices, which take the price level from them.
void SandboxWorld::loadHandWritten() {
    const auto dataOf = [](const char *file) -> const Json & {
        // Some files wrap their content in a "data" member and some do not; both forms give the
        // content itself.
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
    systemConfig = dataOf("other/config_system.json");
    billTypes = dataOf("bill/bill_config.json");
    // Every value of every attribute type, with the fuller record where the value list has one.
    const Json &known = dataOf("base/attr.json");
    attrs = Json::array();
    for (const auto &type : dataOf("base/attr_package.json")) {
        int sort = 0;
        for (const auto &v : type.value("attr_list", Json::array())) {
            // The order of the package decides sort_id, counted from 0 within each type, whatever
            // the fuller record says. A value without such a record gets a minimal one.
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
    if (firm_ == Firm::food || firm_ == Firm::electronics || firm_ == Firm::household)
        return; // a sister firm has goods, stock and partners of its own

    for (const auto &g : sandboxData(QStringLiteral("bill_goods/goods.json")).at("goods"))
        goods_.add(g);

    const Json &stock = sandboxData(QStringLiteral("stock/stock.json"));
    const auto keyOf = [](const Json &row) {
        return SandboxStock::Key{row.value("whse_id", 0), row.value("goods_id", 0), row.value("spec_id", 0),
                                 row.value("size_id", 0), row.value("color_id", 0)};
    };
    // SKU quantities, batches and serial numbers are separate holdings, so each list goes in by
    // itself and a batch does not raise its SKU's quantity.
    for (const auto &row : stock.at("skus"))
        stock_.add(keyOf(row), row.value("qty", 0.0));
    for (const auto &row : stock.at("batches")) {
        const int id = row.value("id", 0);
        // The counter is set to the row's id just for the add, then moves past the highest id so
        // far: from 7001, a row with id 7005 leaves 7006, and a later row with 7003 leaves it
        // there. New batches so cannot get an id already used.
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
        // Types 2 and 5 lower the partner's debt, the others raise it, each by the part not paid
        // in cash. A type 1 bill of 500 with 200 in cash counts 300, so a partner with a debt of
        // 1000 starts at 700 and is back at 1000 once the bill is posted.
        const double sign = typeId == 2 || typeId == 5 ? -1 : 1;
        openEffect[b.value("tp_id", 0)] += sign * (b.value("final_total", 0.0) - b.value("cash_money", 0.0));
    }
    for (const char *file : {"partner/customers.json", "partner/suppliers.json"})
        for (const auto &p : sandboxData(QString::fromLatin1(file)))
            partners_.add(p, p.value("debt", 0.0) - openEffect.value(p.value("id", 0)));
    for (const auto &a : sandboxData(QStringLiteral("partner/addresses.json")))
        partners_.addAddress(a);

    // The hand-written tracked prices enter as edits made when the firm opens.
    priceTrack_.world_ = this;
    for (const auto &t : sandboxData(QStringLiteral("price/price_track.json")).at("tracked")) {
        const Json *partner = partners_.partner(t.value("tp_id", 0));
        // A missing discount counts as 1, which leaves the price as it is. The final price is
        // rounded to the cent: 9.99 at 0.85 gives 8.49.
        const double price = t.value("price", 0.0), discount = t.value("discount", 1.0);
        priceTrack_.edit(t.value("goods_id", 0), t.value("tp_id", 0), partner ? partner->value("level_id", 0) : 0,
                         {.specId = t.value("spec_id", 0),
                          .price = price,
                          .discount = discount,
                          .finalPrice = std::round(price * discount * 100) / 100});
    }
}
