#pragma once

#include "sandbox_bills.h"
#include "sandbox_books.h"
#include "sandbox_goods.h"
#include "sandbox_mall.h"
#include "sandbox_money.h"
#include "sandbox_partners.h"
#include "sandbox_price_track.h"
#include "sandbox_stock.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class SandboxServer;

// Everything one demo firm holds, in one store that every route reads and
// writes: master data (as the service's lists give it), goods, partners,
// stock and bills. A firm is generated once per process from a fixed seed
// (SandboxWorld::prototype) and every sandbox works on its own copy, so
// tests that start many sandboxes pay for the generation once.
class SandboxWorld : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    enum class Firm { garment, food, electronics, large, household };

    // The world of a sandbox, made on first use: a copy of the firm its
    // options name (the garment shop unless told otherwise). Routes hold on to
    // it; while a request of a sister firm's account runs, it holds that firm.
    static SandboxWorld &of(SandboxServer &server);
    // The world of one firm served by this sandbox (the sister firms of the
    // demo entry are made on first use), as it stands between requests.
    static SandboxWorld &of(SandboxServer &server, Firm firm);
    // The world of a firm registered in this run under `account` (made on its
    // first request): its trade's settings and lists of kinds, its starter
    // warehouse, partners and administrator, and no goods, stock or bills.
    static SandboxWorld *ofRegistered(SandboxServer &server, const QString &account);
    // The firm an account signs in to, by its login record; none for the
    // sandbox's own firm and for firms registered in the run.
    static std::optional<Firm> firmOfAccount(const QString &account);
    // The firm as generated up to the clock's today, made once per process and day.
    static const SandboxWorld &prototype(Firm firm);
    static Firm firmNamed(const QString &name); // "garment", "food", "electronics", "large", "household"
    // A fresh generation of a firm (what prototype() keeps; the benchmark times it).
    static std::unique_ptr<SandboxWorld> make(Firm firm, const QDate &today);

    SandboxWorld(const SandboxWorld &from, QObject *parent = nullptr);
    ~SandboxWorld() override;

    SandboxGoods &goods() { return goods_; }
    const SandboxGoods &goods() const { return goods_; }
    SandboxStock &stock() { return stock_; }
    const SandboxStock &stock() const { return stock_; }
    SandboxBills &bills() { return bills_; }
    const SandboxBills &bills() const { return bills_; }
    SandboxPartners &partners() { return partners_; }
    const SandboxPartners &partners() const { return partners_; }
    SandboxMoney &money() { return money_; }
    const SandboxMoney &money() const { return money_; }
    // The cost of every posted line, the stock's value and the day totals.
    SandboxBooks &books() { return books_; }
    const SandboxBooks &books() const { return books_; }
    // The tracked prices per goods, partner and spec, and each goods' latest purchase and sale price.
    SandboxPriceTrack &priceTrack() { return priceTrack_; }
    const SandboxPriceTrack &priceTrack() const { return priceTrack_; }
    SandboxMall &mall() { return mall_; }
    const SandboxMall &mall() const { return mall_; }
    // The stock before the first bill: per SKU (and batch, and serial) in the spec's units.
    const SandboxStock &openingStock() const { return opening_; }
    Firm firm() const { return firm_; }
    // How the firm's goods pictures are drawn.
    sandbox_pictures::Trade trade() const;

    // Master data, each a JSON list in the shape its route answers.
    Json units = Json::array();
    Json warehouses = Json::array();
    Json shops = Json::array();
    Json staff = Json::array();        // the users by account code, with rights and scopes
    Json owners = Json::array();       // the staff as bills name them
    Json goodsClasses = Json::array(); // the class tree, flat, parents first
    Json priceLevels = Json::array();
    Json subjects = Json::array();
    Json modules = Json::array();
    Json attrTypes = Json::array();
    Json attrs = Json::array();
    // The firm's settings (other/config/system, in the keys the service answers
    // them under) and each bill type's name, code prefix and running number.
    Json systemConfig = Json::object();
    Json billTypes = Json::array();
    // Colour (type_id 2) and size (1) groups: the firm's own, with their items'
    // ids, and the trade's standard library, whose items carry only "std_id".
    Json skuGroups = Json::array();
    Json stdSkuGroups = Json::array();
    // The firm's bill print templates, whole (rows and fields); null until a
    // print route first reads them from the demo data of the firm's trade.
    Json printTemplates;
    // The firm's label templates with their elements; null until a label route
    // first reads them from the demo data of the firm's trade.
    Json labelTemplates;
    QString firmName;
    int firmId = 10001;
    QDate today;

    // The goods of a class and of every class under it, in catalogue order
    // (class 0: every goods; an unknown class: none).
    std::vector<const Json *> goodsOfClass(int classId) const;
    // The same goods handed one by one, until `visit` gives false.
    void forGoodsOfClass(int classId, const std::function<bool(const Json &)> &visit) const;
    // The row base/goods/page gives of a goods: id, code, name, unit name,
    // retail price of its default spec, stock in every warehouse, remark.
    Json goodsPageRow(const Json &goods) const;

    // The record of this id in one of the lists above; null when none.
    static Json findIn(const Json &list, int id);
    // The configuration record of a bill type; null when there is none.
    Json billType(int typeId) const;
    // The running number the next bill of the type takes; it moves on by one.
    int takeBillNumber(int typeId);

    // A backup: the business of another copy of this firm (bills, stock, the
    // partners with their accounts, the money accounts) replaces this one's.
    void takeBusinessOf(const SandboxWorld &backup);
    // The account set initialised: no bills, no stock, no debts, open bills or
    // money; the master data stays.
    void clearBusiness();

private:
    friend class SandboxGenerator;
    explicit SandboxWorld(QObject *parent = nullptr);
    void bind(); // the stores reach each other through this world
    // Trades everything this world holds with another one (the stores stay bound to their world).
    void swapContents(SandboxWorld &other);
    // The hand-written firm of sandbox/data (what the generator grows from).
    void loadHandWritten();

    SandboxGoods goods_;
    SandboxStock stock_;
    SandboxStock opening_;
    SandboxBills bills_;
    SandboxPartners partners_;
    SandboxMoney money_;
    SandboxBooks books_;
    SandboxMall mall_;
    SandboxPriceTrack priceTrack_;
    Firm firm_ = Firm::garment;
};
