#include "clock/clock.h"
#include "sandbox_generator.h"

#include "sandbox_data.h"
#include "sandbox_pictures.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <unordered_map>
#include <vector>

// The generated parts of a firm. Every number comes from one seeded sequence,
// walked in a fixed order, so a firm is the same on every start; dates count
// back from `today`, so this month always holds business.
namespace sandbox_generator {

using Json = nlohmann::ordered_json;

// splitmix64: the same sequence with every compiler and library.
struct Rng {
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); } // both ends included
    double unit() { return double(next() >> 11) / double(1ull << 53); }
    bool chance(double p) { return unit() < p; }
    template <class T>
    const T &pick(const std::vector<T> &v) { return v[size_t(range(0, int(v.size()) - 1))]; }
};

double cents(double v) { return std::round(v * 100) / 100; }

// An EAN-13 of the firm's prefix and a running number, with its check digit.
std::string ean13(const std::string &prefix, int n) {
    std::string digits = prefix + QStringLiteral("%1").arg(n, int(12 - prefix.size()), 10, QChar(u'0')).toStdString();
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[size_t(i)] - '0') * (i % 2 ? 3 : 1);
    return digits + char('0' + (10 - sum % 10) % 10);
}

struct Named {
    int id;
    const char *name;
};

// What one kind of goods of a trade looks like.
struct Kind {
    int classId;
    std::vector<const char *> names;
    int unitId;                 // 1 件 (and 箱 of 20), 2 条, 3 双, 4 套
    std::vector<Named> sizes;   // empty: no sizes
    bool colours;
    int costLo, costHi;         // purchase price range
    const char *codePrefix;
    std::vector<const char *> fabrics;
    int expDays = 0;            // shelf life; above 0: goods kept in batches with production dates
    int warnDays = 0;           // warned this many days before expiry
    bool serial = false;        // every piece has its serial number
};

const std::vector<Named> kColours{{11, "黑色"}, {12, "白色"}, {13, "藏青"}, {14, "浅蓝"}, {15, "深蓝"},
                                  {16, "灰色"}, {17, "酒红"}, {18, "墨绿"}, {19, "卡其"}, {20, "米白"}};
const std::vector<Named> kTopSizes{{28, "S"}, {21, "M"}, {22, "L"}, {23, "XL"}, {29, "XXL"}};
const std::vector<Named> kWaistSizes{{24, "26"}, {25, "27"}, {26, "28"}, {27, "29"}, {30, "30"}, {31, "31"}};
const std::vector<Named> kShoeSizes{{40, "36"}, {41, "37"}, {42, "38"}, {43, "39"}, {44, "40"},
                                    {45, "41"}, {46, "42"}, {47, "43"}};
const std::vector<Named> kKidSizes{{50, "110"}, {51, "120"}, {52, "130"}, {53, "140"}};

const std::vector<Kind> &garmentKinds() {
    static const std::vector<Kind> kinds{
        {12, {"纯棉圆领T恤", "印花短袖T恤", "宽松落肩T恤", "冰丝短袖T恤"}, 1, kTopSizes, true, 25, 60, "TS", {"纯棉", "莫代尔"}},
        {13, {"长袖打底T恤", "条纹长袖T恤", "华夫格长袖T恤"}, 1, kTopSizes, true, 30, 70, "TL", {"纯棉", "氨纶"}},
        {15, {"商务Polo衫", "撞色Polo衫", "珠地Polo衫"}, 1, kTopSizes, true, 40, 90, "PL", {"纯棉", "涤纶"}},
        {141, {"免烫商务衬衫", "斜纹商务衬衫", "竹纤维衬衫"}, 1, kTopSizes, true, 50, 120, "CS", {"纯棉", "莫代尔"}},
        {142, {"牛津纺休闲衬衫", "格子休闲衬衫", "亚麻休闲衬衫"}, 1, kTopSizes, true, 45, 100, "CX", {"纯棉"}},
        // hoodies stand with the long-sleeved tops, as the hand-written one does; the
        // 卫衣 and 外套 classes are kept empty for the class editor to delete
        {13, {"连帽卫衣", "圆领卫衣", "半拉链卫衣"}, 1, kTopSizes, true, 55, 130, "WY", {"纯棉", "涤纶"}},
        {211, {"直筒牛仔裤", "高腰直筒牛仔裤", "水洗直筒牛仔裤"}, 2, kWaistSizes, true, 60, 140, "NZ", {"纯棉", "氨纶"}},
        {212, {"修身牛仔裤", "弹力小脚牛仔裤"}, 2, kWaistSizes, true, 65, 150, "NX", {"氨纶"}},
        {22, {"休闲长裤", "束脚运动裤", "直筒西裤"}, 2, kWaistSizes, true, 45, 110, "XK", {"涤纶", "纯棉"}},
        {231, {"A字半身裙", "牛仔A字裙"}, 2, kWaistSizes, true, 40, 100, "AQ", {"涤纶", "纯棉"}},
        {232, {"百褶半身裙", "雪纺百褶裙"}, 2, kWaistSizes, true, 45, 110, "BQ", {"涤纶"}},
        {24, {"休闲短裤", "运动短裤"}, 2, kWaistSizes, true, 30, 70, "DK", {"纯棉", "涤纶"}},
        {41, {"透气跑步鞋", "复古运动鞋", "网面运动鞋"}, 3, kShoeSizes, true, 90, 220, "YD", {}},
        {42, {"帆布鞋", "乐福鞋", "小白鞋"}, 3, kShoeSizes, true, 60, 160, "XX", {}},
        {43, {"马丁靴", "切尔西靴"}, 3, kShoeSizes, true, 140, 300, "XZ", {}},
        {51, {"儿童卫衣", "儿童T恤"}, 1, kKidSizes, true, 25, 70, "ET", {"纯棉"}},
        {52, {"儿童运动套装", "儿童牛仔套装"}, 4, kKidSizes, true, 60, 140, "EK", {"纯棉"}},
        {31, {"精梳棉运动袜", "中筒篮球袜"}, 3, {}, true, 4, 12, "WZ", {"纯棉"}},
        {321, {"刺绣棒球帽", "纯色棒球帽"}, 1, {}, true, 15, 40, "MQ", {"纯棉"}},
        {322, {"双面渔夫帽"}, 1, {}, true, 18, 45, "MY", {"纯棉"}},
        {33, {"羊毛围巾", "针织围巾"}, 2, {}, true, 30, 90, "WJ", {}},
        {34, {"真皮腰带", "帆布腰带"}, 2, {}, false, 25, 80, "YB", {}},
    };
    return kinds;
}

const std::vector<Named> kBrands{{301, "森马"}, {302, "以纯"}, {303, "美特斯邦威"}, {304, "锦绣自营"}};
const std::vector<Named> kFabrics{{311, "纯棉"}, {312, "氨纶"}, {313, "涤纶"}, {314, "莫代尔"}};

int fabricId(const char *name) {
    for (const Named &f : kFabrics)
        if (QString::fromUtf8(f.name) == QString::fromUtf8(name))
            return f.id;
    return 0;
}

// A unit of a sister firm as base/unit/list gives it: a base spec and, when
// `boxOf` is above 0, a box of that many.
Json unitOf(int id, const char *name, int specId, const char *boxName = nullptr, int boxOf = 0) {
    Json specs = Json::array({{{"id", specId}, {"name", name}, {"sort_id", 0}, {"unit_rate", 1.0}}});
    QString names = QString::fromUtf8(name);
    if (boxOf > 0) {
        specs.push_back({{"id", specId + 1}, {"name", boxName}, {"sort_id", 1}, {"unit_rate", double(boxOf)}});
        names += QStringLiteral(",%1(%2%3)").arg(QString::fromUtf8(boxName)).arg(boxOf).arg(QString::fromUtf8(name));
    }
    return {{"default_spec_id", specId}, {"id", id}, {"name", name}, {"spec_list", specs},
            {"spec_names", names.toStdString()}, {"sys", false}, {"unit_type", boxOf > 0 ? 3 : 0}};
}

// A class of a three-level tree: id, name, parent, children, place among its siblings.
Json classOf(int id, const char *name, int parent, int sons, int sort) {
    return {{"id", id}, {"name", name}, {"par_id", parent}, {"son_count", sons}, {"sort_id", sort}, {"std_id", 0}};
}

// The sister firms of the demo entry: a food shop and an electronics shop, each
// its own catalogue over the garment shop's staff, warehouses and accounts.
struct Trade {
    const char *firmName;
    int firmId;
    uint64_t seed;
    std::vector<Kind> kinds;
    std::vector<const char *> editions; // the later rounds' names
    Json units;
    Json classes;
    std::vector<const char *> places;    // what the customers run
    std::vector<const char *> suppliers;
    const char *barcodePrefix;
};

const Trade &foodTrade() {
    static const Trade trade{
        "鲜丰食品", 10002, 0x6B656C766F2D4644ull,
        {{111, {"每日坚果", "碧根果", "夏威夷果"}, 1, {}, false, 18, 45, "JG", {}, 180, 30},
         {112, {"五香瓜子", "焦糖瓜子"}, 1, {}, false, 5, 12, "GZ", {}, 120, 20},
         {121, {"苏打饼干", "夹心饼干", "全麦饼干"}, 3, {}, false, 6, 15, "BG", {}, 240, 30},
         {122, {"原味薯片", "番茄味薯片"}, 1, {}, false, 4, 9, "SP", {}, 180, 30},
         {211, {"鲜榨橙汁", "苹果汁", "NFC葡萄汁"}, 2, {}, false, 4, 12, "GS", {}, 270, 30},
         {212, {"乌龙茶饮料", "茉莉花茶饮料"}, 2, {}, false, 3, 5, "CY", {}, 365, 45},
         {221, {"全脂纯牛奶", "低脂牛奶"}, 3, {}, false, 3, 6, "NN", {}, 45, 10},
         {222, {"原味酸奶", "草莓酸奶", "希腊酸奶"}, 3, {}, false, 3, 8, "SN", {}, 21, 5},
         {311, {"生抽酱油", "山西老陈醋", "老抽酱油"}, 2, {}, false, 6, 15, "TW", {}, 540, 60},
         {312, {"郫县豆瓣酱", "黄豆酱"}, 4, {}, false, 7, 16, "TJ", {}, 365, 45},
         {32, {"东北大米", "高筋面粉"}, 1, {}, false, 25, 60, "MM", {}, 365, 30}},
        {"家庭装", "量贩装", "礼盒装", "迷你装"},
        Json::array({unitOf(1, "袋", 101, "箱", 24), unitOf(2, "瓶", 103, "箱", 12), unitOf(3, "盒", 105),
                     unitOf(4, "罐", 106, "箱", 6)}),
        Json::array({classOf(1, "休闲零食", 0, 2, 1), classOf(11, "坚果炒货", 1, 2, 1), classOf(111, "坚果", 11, 0, 1),
                     classOf(112, "瓜子", 11, 0, 2), classOf(12, "膨化饼干", 1, 2, 2), classOf(121, "饼干", 12, 0, 1),
                     classOf(122, "薯片", 12, 0, 2), classOf(2, "饮料乳品", 0, 2, 2), classOf(21, "饮料", 2, 2, 1),
                     classOf(211, "果汁", 21, 0, 1), classOf(212, "茶饮", 21, 0, 2), classOf(22, "乳品", 2, 2, 2),
                     classOf(221, "牛奶", 22, 0, 1), classOf(222, "酸奶", 22, 0, 2), classOf(3, "粮油调味", 0, 2, 3),
                     classOf(31, "调味品", 3, 2, 1), classOf(311, "酱油醋", 31, 0, 1), classOf(312, "调味酱", 31, 0, 2),
                     classOf(32, "米面", 3, 0, 2)}),
        {"便利店", "超市", "食品店", "生鲜店", "小卖部"},
        {"杭州味源食品有限公司", "浙江鲜达乳业有限公司", "宁波海港粮油批发部", "嘉兴坚果工坊", "绍兴酿造厂",
         "温州饮品配送中心", "金华农产品合作社", "湖州零食批发城", "台州调味品商行", "上海联华食品供应链"},
        "692100"};
    return trade;
}

const Trade &electronicsTrade() {
    static const Trade trade{
        "极客数码", 10003, 0x6B656C766F2D454Cull,
        {{111, {"5G智能手机", "拍照手机", "折叠屏手机"}, 2, {}, false, 900, 3500, "SJ", {}, 0, 0, true},
         {112, {"老人手机", "学生功能机"}, 2, {}, false, 120, 300, "LR", {}, 0, 0, true},
         {121, {"快充充电器", "氮化镓充电头"}, 3, {}, false, 15, 60, "CD", {}},
         {122, {"Type-C数据线", "编织数据线"}, 3, {}, false, 5, 20, "SX", {}},
         {21, {"轻薄笔记本", "游戏本", "商务笔记本"}, 1, {}, false, 2800, 6000, "BJ", {}, 0, 0, true},
         {221, {"机械键盘", "静音键盘"}, 1, {}, false, 60, 300, "JP", {}},
         {222, {"无线鼠标", "游戏鼠标"}, 3, {}, false, 30, 150, "SB", {}},
         {311, {"降噪蓝牙耳机", "运动蓝牙耳机"}, 4, {}, false, 90, 600, "EJ", {}, 0, 0, true},
         {312, {"入耳式耳机"}, 4, {}, false, 10, 40, "YX", {}},
         {321, {"智能手表", "儿童手表"}, 1, {}, false, 300, 1500, "SW", {}, 0, 0, true}},
        {"Pro", "Max", "青春版", "旗舰版"},
        Json::array({unitOf(1, "台", 201), unitOf(2, "部", 202), unitOf(3, "个", 203, "盒", 10), unitOf(4, "副", 205)}),
        Json::array({classOf(1, "手机通讯", 0, 2, 1), classOf(11, "手机", 1, 2, 1), classOf(111, "智能手机", 11, 0, 1),
                     classOf(112, "功能机", 11, 0, 2), classOf(12, "手机配件", 1, 2, 2), classOf(121, "充电器", 12, 0, 1),
                     classOf(122, "数据线", 12, 0, 2), classOf(2, "电脑办公", 0, 2, 2), classOf(21, "笔记本", 2, 0, 1),
                     classOf(22, "外设", 2, 2, 2), classOf(221, "键盘", 22, 0, 1), classOf(222, "鼠标", 22, 0, 2),
                     classOf(3, "影音穿戴", 0, 2, 3), classOf(31, "耳机", 3, 2, 1), classOf(311, "蓝牙耳机", 31, 0, 1),
                     classOf(312, "有线耳机", 31, 0, 2), classOf(32, "智能穿戴", 3, 1, 2), classOf(321, "智能手表", 32, 0, 1)}),
        {"数码店", "手机店", "电脑城", "通讯店"},
        {"深圳华强北电子批发", "东莞智造科技有限公司", "杭州数联供应链", "广州天河通讯器材", "上海电脑配件城",
         "宁波音频科技", "苏州穿戴设备厂", "义乌数码小商品行"},
        "693500"};
    return trade;
}

const Trade &householdTrade() {
    static const Trade trade{
        "惠民日用", 10004, 0x6B656C766F2D4859ull,
        {{111, {"洗衣液", "洗洁精", "消毒液"}, 2, {}, false, 8, 30, "XY", {}, 730, 60},
         {112, {"洗发水", "沐浴露", "牙膏"}, 2, {}, false, 10, 45, "XF", {}, 1095, 90},
         {121, {"抽纸", "卷纸", "湿巾"}, 1, {}, false, 5, 20, "ZJ", {}},
         {211, {"保鲜盒", "收纳箱"}, 3, {}, false, 8, 40, "SN", {}},
         {212, {"晾衣架", "防滑衣架"}, 1, {}, false, 3, 15, "YJ", {}},
         {221, {"不锈钢汤锅", "不粘炒锅"}, 3, {}, false, 40, 120, "GJ", {}},
         {222, {"竹筷", "陶瓷餐具套装"}, 4, {}, false, 5, 30, "CJ", {}},
         {31, {"纯棉毛巾", "加厚浴巾"}, 3, {}, false, 6, 25, "MJ", {}}},
        {"家庭装", "实惠装", "组合装", "便携装"},
        Json::array({unitOf(1, "包", 301, "箱", 20), unitOf(2, "瓶", 303, "箱", 12), unitOf(3, "个", 305),
                     unitOf(4, "套", 306)}),
        Json::array({classOf(1, "清洁洗护", 0, 2, 1), classOf(11, "洗护用品", 1, 2, 1), classOf(111, "洗涤", 11, 0, 1),
                     classOf(112, "个人护理", 11, 0, 2), classOf(12, "纸品", 1, 1, 2), classOf(121, "纸巾", 12, 0, 1),
                     classOf(2, "家居厨具", 0, 2, 2), classOf(21, "收纳晾晒", 2, 2, 1), classOf(211, "收纳", 21, 0, 1),
                     classOf(212, "晾晒", 21, 0, 2), classOf(22, "厨具餐具", 2, 2, 2), classOf(221, "锅具", 22, 0, 1),
                     classOf(222, "餐具", 22, 0, 2), classOf(3, "家纺", 0, 1, 3), classOf(31, "毛巾浴巾", 3, 0, 1)}),
        {"便利店", "超市", "百货店", "杂货铺"},
        {"义乌日用百货批发城", "杭州洁丽洗化有限公司", "宁波家居用品厂", "金华纸业有限公司", "温州厨具制造厂",
         "绍兴家纺商行"},
        "694800"};
    return trade;
}

// The specs of a unit of the firm, each priced by the levels (1 cost, 2 retail, 3 wholesale, 4 VIP).
Json specsOf(const Json &unit, double cost) {
    Json specs = Json::array();
    const int unitType = unit.value("unit_type", 0);
    for (const auto &s : unit.value("spec_list", Json::array())) {
        const double rate = s.value("unit_rate", 1.0);
        if (rate == 0)
            continue; // a weight spec: the garment shop counts pieces
        // a set of two or three pieces costs as many pieces, less a little
        const int sort = s.value("sort_id", 0);
        const double factor = unitType == 2 ? 1.0 + sort * 0.9 : rate;
        const double c = cents(cost * factor);
        specs.push_back({{"id", s.value("id", 0)},
                         {"name", s.value("name", std::string())},
                         {"unit_rate", rate},
                         {"prices", {{"1", c}, {"2", cents(c * 2.0)}, {"3", cents(c * 1.45)}, {"4", cents(c * 1.7)}}}});
    }
    return specs;
}

struct Sku {
    int specId, sizeId, colorId;
};

// The SKUs of a spec over colours × sizes, by the id of each (0 when there are none of a kind).
template <class ColourId, class SizeId>
std::vector<Sku> skuGrid(int spec, size_t colours, size_t sizes, ColourId colourId, SizeId sizeId) {
    std::vector<Sku> out;
    for (size_t c = 0; c < std::max<size_t>(colours, 1); ++c)
        for (size_t s = 0; s < std::max<size_t>(sizes, 1); ++s)
            out.push_back({spec, sizes ? sizeId(s) : 0, colours ? colourId(c) : 0});
    return out;
}

// The SKUs of a goods in its default spec: colour × size.
std::vector<Sku> skusOf(const Json &g) {
    const Json &colours = g.at("color");
    const Json &sizes = g.at("size");
    return skuGrid(g.at("default_spec_id").get<int>(), colours.size(), sizes.size(),
                   [&](size_t c) { return colours[c].at("id").get<int>(); },
                   [&](size_t s) { return sizes[s].at("id").get<int>(); });
}

} // namespace sandbox_generator

namespace sandbox_generator {
namespace sg = sandbox_generator;

// How big a firm is: the garment shop, or the large firm for benchmarks and scrolling.
struct Scale {
    int goods = 290;         // generated goods
    int customers = 0;       // generated customers beside the hand-written ones
    int salesLo = 2, salesHi = 6; // sales per weekday (a weekend day one more)
    int others = 1;          // the other bills of a day, times
    bool full = true;        // false: bills without the names their ids give (the large firm's memory)
    int skusPerLine = 4;     // at most, in a line of goods
    double salesShare = 1;   // the share of days with sales (a sister firm's quieter year)
    double otherShare = 1;   // the share of days with the other bills
};

const sg::Json *itemOf(const sg::Json &list, int id, const char *key = "id");

// The state of one run of the generator.
struct Run {
    Run(SandboxWorld &w, uint64_t seed, const QDate &day, Scale s) : world(w), rng{seed}, today(day), scale(s) {}
    SandboxWorld &world;
    sg::Rng rng;
    QDate today;
    Scale scale;
    std::vector<int> goodsIds;   // the generated goods, the ones the business trades
    std::vector<int> customers;  // without the walk-in customer
    std::vector<int> suppliers;
    int walkIn = 0;
    int nextBillId = 50001;
    int nextPartId = 100001;
    QHash<int, int> numbers;     // last running number per bill type
    // Wall-clock times as the bills write them, kept in UTC: local times would
    // ask the time zone (and stat its file) on every step of the year.
    QDateTime start;             // the moment the sandbox starts: no bill of today is later
    QDateTime clock;             // the time of the bill posted last
    int perDay = 10;             // about how many bills a day holds
    // What every bill would otherwise look up again: its day as text, the
    // settlement accounts, the expense items and the code prefix of each type.
    QDate textDay;
    std::string dayText;
    const std::string &textOf(const QDate &day) {
        if (day != textDay) {
            textDay = day;
            dayText = day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        }
        return dayText;
    }
    std::optional<std::vector<const sg::Json *>> accounts;
    QHash<int, std::vector<const sg::Json *>> expenseItems;
    QHash<int, QString> prefixes;
    QHash<int, std::vector<int>> openOf; // partner → its trade bills that may still be open, oldest first
    const sg::Trade *trade = nullptr;    // a sister firm's; none for the garment shop and the large firm
    QHash<int, QStringList> sold;        // serial goods → numbers sold and not returned
    int serialNo = 1;
    QHash<int, QDate> firstBill;         // partner → the day of its first bill
    // What the year reads of a goods on every line, read from its record once.
    struct Facts {
        std::vector<sg::Sku> skus;
        double prices[5] = {0, 0, 0, 0, 0}; // of its default spec, by level (1 cost … 4 VIP)
        bool tracked = false;               // batches or serial numbers
    };
    // The generated goods' facts by place (their ids run on from `firstGoods`),
    // beside those of the hand-written goods that lines name
    std::vector<Facts> generated;
    int firstGoods = 0;
    std::unordered_map<int, Facts> facts;
    static Facts factsFrom(const sg::Json &g, std::vector<sg::Sku> skus) {
        Facts f;
        f.skus = std::move(skus);
        f.tracked = g.value("batch_state", false) || g.value("sn_state", false);
        const sg::Json *spec = itemOf(g.at("specs"), g.at("default_spec_id").get<int>());
        static const char *const levels[] = {"", "1", "2", "3", "4"};
        for (int level = 1; spec && level <= 4; ++level)
            f.prices[level] = spec->at("prices").value(levels[level], 0.0);
        return f;
    }
    const Facts &factsOf(int goodsId) {
        if (const size_t at = size_t(goodsId - firstGoods); goodsId >= firstGoods && at < generated.size())
            return generated[at];
        auto it = facts.find(goodsId);
        if (it != facts.end())
            return it->second;
        Facts f;
        if (const sg::Json *g = world.goods().find(goodsId))
            f = factsFrom(*g, sg::skusOf(*g));
        return facts.emplace(goodsId, std::move(f)).first->second;
    }
};

// The item of a list whose `key` is `id`, in place; null when none.
const sg::Json *itemOf(const sg::Json &list, int id, const char *key) {
    for (const auto &item : list) {
        const auto it = item.find(key);
        if (it != item.end() && it->is_number_integer() && it->get<int>() == id)
            return &item;
    }
    return nullptr;
}

const sg::Json &configOf(int typeId) {
    static const sg::Json none = sg::Json::object();
    const sg::Json *found = itemOf(sandboxData(QStringLiteral("bill/bill_config.json")).at("data"), typeId, "type_id");
    return found ? *found : none;
}

std::string nameIn(const sg::Json &list, int id) {
    const sg::Json *found = itemOf(list, id);
    return found ? found->value("name", std::string()) : std::string();
}

// A JSON object filled with keys it does not hold yet: each is appended, without
// the search ordered_json makes for every key (the year takes some 300,000 keys).
class Doc {
public:
    explicit Doc(size_t keys) : j_(sg::Json::object()) { object().reserve(keys); }
    sg::Json &operator[](const char *key) {
        object().emplace_back(key, nullptr);
        return object().back().second;
    }
    sg::Json take() { return std::move(j_); }

private:
    sg::Json::object_t &object() { return j_.get_ref<sg::Json::object_t &>(); }
    sg::Json j_;
};

struct Line {
    int goodsId;
    struct Part {
        sg::Sku sku;
        double qty;
        QString batch, prodDate;
        QStringList sns = {};
    };
    std::vector<Part> parts;
    double price;
    bool expand = false; // an assembly's product line
};

// A bill in the shape bill/info stores it, posted (or kept as a draft) through the world's own store.
// What a row repeats of its goods beside its id (not in the large firm's lean bills).
constexpr std::pair<const char *, const char *> kRowFromGoods[] = {
    {"goods_code", "code"}, {"goods_photo", "photo"}, {"barcode", "barcode"}, {"goods_unit_id", "unit_id"},
    {"goods_unit_type", "unit_type"}, {"batch_state", "batch_state"}, {"sn_state", "sn_state"},
    {"default_spec_name", "default_spec_name"}};

// Batches and serial numbers for the lines of tracked goods, as the shop would
// enter them: what comes in from outside gets a new batch or new numbers, what
// goes out (or moves) takes the oldest batch with stock or numbers held in the
// warehouse, a sale return brings back numbers sold before. A part the stock
// cannot serve shrinks or goes; orders and drafts choose like the rest.
void track(Run &run, int typeId, int status, int whseId, int whseExId, const QDate &day, std::vector<Line> &lines) {
    SandboxWorld &w = run.world;
    QHash<QString, double> takenBatch;  // "whse/goods/code|date" → taken by this bill
    QSet<QString> takenSns;
    const bool moving = typeId == 1 || typeId == 2 || typeId == 4 || typeId == 5 || typeId == 7 || typeId == 8
                        || typeId == 9 || typeId == 10 || typeId == 11;
    // What leaves a warehouse is what it holds: a shop sells, returns, moves and
    // loses no more than is on its shelves, less what the bill took already.
    const bool leaving = typeId == 2 || typeId == 4 || typeId == 7 || typeId == 9 || typeId == 10 || typeId == 11;
    QHash<SandboxStock::Key, double> takenSku;
    for (Line &line : lines) {
        if (!leaving || line.expand)
            continue;
        for (Line::Part &p : line.parts) {
            if (typeId == 10 && p.qty >= 0)
                continue;
            const SandboxStock::Key key{whseId, line.goodsId, p.sku.specId, p.sku.sizeId, p.sku.colorId};
            const double left = std::max(0.0, std::floor(w.stock().qty(key) - takenSku.value(key)));
            p.qty = typeId == 10 ? -std::min(-p.qty, left) : std::min(p.qty, left);
            takenSku[key] += std::abs(p.qty);
            if (p.qty == 0)
                p.qty = std::nan(""); // nothing left to take: the part goes
        }
        std::erase_if(line.parts, [](const Line::Part &p) { return std::isnan(p.qty); });
    }
    for (Line &line : lines) {
        if (!moving || !run.factsOf(line.goodsId).tracked)
            continue;
        const sg::Json *g = w.goods().find(line.goodsId);
        const bool batches = g && g->value("batch_state", false);
        const bool serials = g && g->value("sn_state", false);
        if (!moving || (!batches && !serials))
            continue;
        const bool product = typeId == 11 && line.expand;
        const bool fresh = typeId == 1 || typeId == 8 || product;          // new to the firm
        const bool outOf = typeId == 2 || typeId == 4 || typeId == 9 || typeId == 7 || (typeId == 11 && !product);
        const int from = whseId;
        const QString code = QString::fromStdString(g->value("code", std::string()));
        std::vector<Line::Part> kept;
        for (Line::Part p : line.parts) {
            const SandboxStock::Key key{from, line.goodsId, p.sku.specId, p.sku.sizeId, p.sku.colorId};
            if (serials) {
                if (typeId == 10)
                    continue; // a count of serial goods is made by numbers, not here
                QStringList sns;
                if (fresh) {
                    for (int i = 0; i < int(p.qty); ++i)
                        sns << QStringLiteral("%1%2%3").arg(code, day.toString(QStringLiteral("yyMM"))).arg(run.serialNo++, 5, 10, QChar(u'0'));
                } else {
                    const QStringList pool = outOf ? w.stock().serials(key) : run.sold.value(line.goodsId);
                    for (const QString &sn : pool)
                        if (sns.size() < int(p.qty) && !takenSns.contains(sn))
                            sns << sn;
                }
                if (sns.isEmpty())
                    continue;
                for (const QString &sn : sns)
                    takenSns.insert(sn);
                if (status >= 1 && typeId == 4)
                    run.sold[line.goodsId] << sns;
                if (status >= 1 && typeId == 5)
                    run.sold[line.goodsId].removeIf([&](const QString &sn) { return sns.contains(sn); });
                p.qty = sns.size();
                p.sns = sns;
            }
            if (batches) {
                const int expDays = g->value("exp_days", 0);
                if (fresh) {
                    p.batch = code + day.toString(QStringLiteral("yyMMdd"));
                    p.prodDate = day.addDays(-run.rng.range(1, std::max(1, std::min(20, expDays / 4))))
                                     .toString(QStringLiteral("yyyy-MM-dd"));
                } else if (typeId == 5) {
                    // back into the newest batch of the goods
                    const auto held = w.stock().batches(0, line.goodsId);
                    if (held.isEmpty())
                        continue;
                    p.batch = held.back().code;
                    p.prodDate = held.back().prodDate;
                } else {
                    bool found = false;
                    for (const SandboxStock::Batch &b : w.stock().batches(from, line.goodsId)) {
                        const QString at = QStringLiteral("%1/%2/%3|%4").arg(from).arg(line.goodsId).arg(b.code, b.prodDate);
                        const double left = b.qty - takenBatch.value(at);
                        if (b.key.specId != p.sku.specId || left < 1 || (typeId == 10 && left < 3))
                            continue;
                        if (outOf)
                            p.qty = std::min(p.qty, std::floor(left));
                        takenBatch[at] += outOf ? p.qty : 0;
                        p.batch = b.code;
                        p.prodDate = b.prodDate;
                        found = true;
                        break;
                    }
                    if (!found)
                        continue;
                }
            }
            kept.push_back(std::move(p));
        }
        line.parts = std::move(kept);
    }
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const Line &l) { return l.parts.empty(); }), lines.end());
}

sg::Json makeBill(Run &run, int typeId, const QDate &day, int status, int tpId, int whseId, int whseExId, int ownerId,
                  std::vector<Line> lines, double cash, int source = 0, int id = 0, const QString &code = {}) {
    using sg::Json;
    track(run, typeId, status, whseId, whseExId, day, lines);
    SandboxWorld &w = run.world;
    const bool full = run.scale.full;
    const int billId = id;
    const Json *partner = tpId ? w.partners().partner(tpId) : nullptr;
    static const Json nobody = Json::object();
    const Json *ownerFound = itemOf(w.owners, ownerId);
    const Json &owner = ownerFound ? *ownerFound : nobody;
    const int shopId = owner.value("shop_id", 1);
    // How long after the bill before it this one comes, as a share of the day:
    // its id, code and time are given when it is posted (post), in that order.
    const int hour = run.rng.range(9, 20);
    const int minute = run.rng.range(0, 59);
    const double gap = ((hour - 9) * 60 + minute + 0.5) / (12 * 60);

    Json rows = Json::array();
    double qtySum = 0, total = 0;
    for (const Line &line : lines) {
        const Json *g = w.goods().find(line.goodsId);
        const int rowId = run.nextPartId++;
        Json details = Json::array();
        details.get_ref<Json::array_t &>().reserve(line.parts.size());
        double rowQty = 0;
        // the parts of a line are mostly of one spec: it is looked up again only when it changes
        const Json &specs = g->at("specs");
        const Json *specFound = nullptr;
        int specOfFound = 0;
        for (const Line::Part &p : line.parts) {
            if (!specFound || p.sku.specId != specOfFound) {
                specFound = itemOf(specs, p.sku.specId);
                specOfFound = p.sku.specId;
            }
            const Json &spec = specFound ? *specFound : nobody;
            Doc d(20);
            d["id"] = run.nextPartId++;
            if (full)
                d["bill_id"] = billId;
            if (full)
                d["row_id"] = rowId;
            if (full)
                d["goods_id"] = line.goodsId;
            d["spec_id"] = p.sku.specId;
            d["size_id"] = p.sku.sizeId;
            d["color_id"] = p.sku.colorId;
            if (full)
                d["spec_name"] = spec.value("name", std::string());
            if (full)
                d["size_name"] = nameIn(g->at("size"), p.sku.sizeId);
            if (full)
                d["color_name"] = nameIn(g->at("color"), p.sku.colorId);
            d[typeId == 10 ? "diff_qty" : "qty"] = p.qty;
            if (typeId == 10)
                d["qty"] = p.qty; // counted above stock by this much
            d["price"] = line.price;
            if (full)
                d["discount"] = 1.0;
            d["total"] = sg::cents(p.qty * line.price);
            d["unit_rate"] = spec.value("unit_rate", 1.0);
            Json batchs = Json::array();
            if (!p.batch.isEmpty())
                batchs.push_back({{"id", run.nextPartId++},
                                  {"code", p.batch.toStdString()},
                                  {"qty", p.qty},
                                  {"diff_qty", typeId == 10 ? p.qty : 0.0},
                                  {"prod_date", p.prodDate.toStdString()},
                                  {"stock_batch_id", nullptr}});
            if (full || !batchs.empty())
                d["batchs"] = std::move(batchs);
            if (full || !p.sns.isEmpty())
                d["sn_list"] = p.sns.join(u',').toStdString();
            rowQty += p.qty;
            details.push_back(d.take());
        }
        Doc row(24);
        row["id"] = rowId;
        if (full)
            row["bill_id"] = billId;
        row["goods_id"] = line.goodsId;
        row["goods_name"] = g->at("name");
        row["goods_unit_name"] = g->at("unit_name");
        if (full)
            for (const auto &[to, from] : kRowFromGoods)
                row[to] = g->at(from);
        row["qty"] = rowQty;
        if (full)
            row["discount"] = 1.0;
        row["total"] = sg::cents(rowQty * line.price);
        row["default_spec_id"] = g->at("default_spec_id");
        row["whse_id"] = whseId ? Json(whseId) : Json();
        row["whse_ex_id"] = whseExId ? Json(whseExId) : Json();
        row["expand"] = line.expand;
        row["details"] = std::move(details);
        qtySum += rowQty;
        total += rowQty * line.price;
        rows.push_back(row.take());
    }
    total = sg::cents(total);

    Doc bill(40);
    bill["id"] = billId;
    if (full)
        bill["firm_id"] = 10001;
    bill["type_id"] = typeId;
    bill["status"] = status;
    bill["source"] = source;
    bill["code"] = code.toStdString();
    bill["date"] = run.textOf(day);
    bill["maker_id"] = ownerId;
    if (full)
        bill["maker_name"] = owner.value("name", std::string());
    bill["create_time"] = std::string();
    bill["account_time"] = std::string();
    bill["gap"] = gap; // taken off when posted
    bill["tp_id"] = tpId ? Json(tpId) : Json();
    bill["tp_name"] = partner ? partner->value("name", std::string()) : std::string();
    if (full)
        bill["tp_level_id"] = partner ? partner->value("level_id", Json()) : Json();
    if (full)
        bill["tp_type"] = partner ? partner->value("type", Json()) : Json();
    bill["fore_debt"] = partner ? partner->value("debt", 0.0) : 0.0;
    bill["whse_id"] = whseId ? Json(whseId) : Json();
    if (full)
        bill["whse_name"] = nameIn(w.warehouses, whseId);
    bill["whse_ex_id"] = whseExId ? Json(whseExId) : Json();
    if (full)
        bill["whse_ex_name"] = nameIn(w.warehouses, whseExId);
    bill["owner_id"] = ownerId;
    if (full)
        bill["owner_name"] = owner.value("name", std::string());
    bill["shop_id"] = shopId;
    if (full)
        bill["shop_name"] = nameIn(w.shops, shopId);
    if (full)
        bill["comment"] = "";
    if (full)
        bill["summary"] = "";
    if (full)
        bill["discount"] = 1.0;
    bill["qty"] = qtySum;
    bill["total"] = total;
    bill["cash_money"] = std::min(cash, total);
    bill["final_total"] = total;
    const double paid = std::min(cash, total);
    bill["settle"] = typeId == 7 || (typeId >= 8 && typeId <= 12) ? 0 : paid >= total ? 2 : paid > 0 ? 1 : 0;
    if (full) {
        bill["subject"] = Json::array();
        bill["write_off"] = Json::array();
    }
    bill["rows"] = std::move(rows);
    return bill.take();
}

// A receipt (14) or payment (13) that writes off the partner's oldest open bills up to `money`.
sg::Json makeMoneyBill(Run &run, int typeId, const QDate &day, int tpId, int ownerId, double money) {
    using sg::Json;
    SandboxWorld &w = run.world;
    Json bill = makeBill(run, typeId, day, 1, tpId, 0, 0, ownerId, {}, 0);
    Json writeOff = Json::array();
    double left = money;
    std::vector<int> &candidates = run.openOf[tpId];
    // Bills written off in full stay so (nothing is taken back while the year is
    // made): those leading the list are dropped, or a supplier's many purchases
    // would be read again by every payment.
    size_t settled = 0;
    for (size_t i = 0; i < candidates.size() && left > 0; ++i) {
        const Json *found = w.partners().openBill(candidates[i]);
        const double unpaid = found && found->value("status", 0) >= 1 && found->value("final_total", 0.0) > 0
                                  ? sg::cents(found->value("final_total", 0.0) - found->value("cash_money", 0.0))
                                  : 0;
        if (unpaid <= 0) {
            settled += settled == i;
            continue;
        }
        const Json &open = *found;
        const double take = sg::cents(std::min(unpaid, left));
        Json line;
        line["id"] = run.nextPartId++;
        for (const char *key : {"code", "date", "type_id", "status", "settle", "final_total", "cash_money"})
            line[key] = open[key];
        line["write_bill_id"] = open["id"];
        line["write_money"] = take;
        writeOff.push_back(std::move(line));
        left = sg::cents(left - take);
    }
    candidates.erase(candidates.begin(), candidates.begin() + long(settled));
    const double cash = sg::cents(money - std::max(0.0, left));
    bill["cash_money"] = cash;
    bill["final_total"] = cash;
    bill["total"] = cash;
    bill["settle"] = 2;
    bill["write_off"] = std::move(writeOff);
    const Json account = w.subjects.is_array() && !w.subjects.empty() ? w.subjects[size_t(run.rng.range(0, 3))] : Json();
    bill["subject"] = Json::array({{{"id", run.nextPartId++},
                                    {"name", account.value("name", std::string())},
                                    {"code", account.value("code", std::string())},
                                    {"money", cash},
                                    {"link_id", account.value("link_id", Json())}}});
    return bill;
}

sg::Json makeExpense(Run &run, int typeId, const QDate &day, int ownerId) {
    using sg::Json;
    SandboxWorld &w = run.world;
    if (!run.expenseItems.contains(typeId)) {
        const std::string par = typeId == 15 ? "6403" : "6003";
        std::vector<const Json *> &items = run.expenseItems[typeId];
        for (const auto &s : w.subjects)
            if (s.value("par_code", std::string()) == par)
                items.push_back(&s);
    }
    const std::vector<const Json *> &items = run.expenseItems[typeId];
    Json bill = makeBill(run, typeId, day, 1, 0, 0, 0, ownerId, {}, 0);
    const double money = sg::cents((typeId == 15 ? run.rng.range(50, 3000) : run.rng.range(20, 800)) * (run.trade ? 0.3 : 1.0));
    bill["cash_money"] = money;
    bill["final_total"] = money;
    bill["total"] = money;
    bill["settle"] = 2;
    if (!items.empty()) {
        const Json &item = *run.rng.pick(items);
        bill["subject"] = Json::array({{{"id", run.nextPartId++},
                                        {"name", item.value("name", std::string())},
                                        {"code", item.value("code", std::string())},
                                        {"money", money},
                                        {"link_id", item.value("link_id", Json())}}});
    }
    return bill;
}

// The generated customers (the large firm's many, a sister firm's few): names,
// telephones, levels and a little opening debt.
void makeCustomers(Run &run) {
    static const std::vector<const char *> surnames{"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙"};
    static const std::vector<const char *> garmentPlaces{"服饰", "精品店", "童装店", "鞋店", "潮牌店", "女装店", "男装馆"};
    static const std::vector<const char *> cities{"杭州", "宁波", "温州", "绍兴", "嘉兴", "湖州", "金华", "台州"};
    const std::vector<const char *> &places = run.trade ? run.trade->places : garmentPlaces;
    int id = run.trade ? 2 : 100001; // a sister firm's customers follow its walk-in customer
    for (int i = 0; i < run.scale.customers; ++i, ++id) {
        const std::string name = std::string(run.rng.pick(cities)) + run.rng.pick(surnames)
                                 + QStringLiteral("记%1号").arg(i + 1).toStdString() + run.rng.pick(places);
        sg::Json p{{"birthday", QDate(1970 + run.rng.range(0, 35), run.rng.range(1, 12), run.rng.range(1, 28)).toString(Qt::ISODate).toStdString()},
                   {"comment", ""},
                   {"create_time", "2025-01-01 08:00:00"},
                   {"debt", 0.0},
                   {"discount", run.rng.chance(0.5) ? 0.9 : 1.0},
                   {"id", id},
                   {"img", ""},
                   {"level_id", run.rng.range(2, 4)},
                   {"name", name},
                   {"owner_id", run.rng.range(1, 5)},
                   {"status", 1},
                   {"sys", false},
                   {"tel", QStringLiteral("%1%2").arg(run.trade ? 137 : 139).arg(10000000 + i, 8, 10, QChar(u'0')).toStdString()},
                   {"type", 1}};
        run.world.partners().add(std::move(p), run.rng.chance(0.2) ? run.rng.range(100, 5000) : 0.0);
        run.customers.push_back(id);
    }
}

// When a generated goods was keyed in: the catalogue went in over the eight
// weeks before the opening stock, one goods after another in id order, so
// newer goods list first. From the day and the goods' place alone, not the
// seeded sequence: the year's numbers stay as they were.
std::string createdAt(const Run &run, int nth) {
    const int goods = std::max(1, run.scale.goods + 1); // and the gift box after them
    const qint64 span = 56ll * 24 * 3600;
    const QDateTime first(run.today.addDays(-365 - 57), QTime(8, 0), Qt::UTC);
    return first.addSecs(span * nth / goods).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// What the seeded sequence chose for one generated goods, drawn in the order
// the catalogue was keyed in; its record is built from this alone, so records
// can be built on another thread while the opening stock goes in.
struct DrawnGoods {
    int id = 0;
    int nth = 0; // its place in the catalogue
    int round = 0;
    const sg::Kind *kind = nullptr;
    const char *stem = nullptr;
    const sg::Named *brand = nullptr;
    double cost = 0;
    std::string code, barcode;
    int colourCount = 0, colourStart = 0, sizeCount = 0, sizeStart = 0;
    bool onShelves = true;
    const char *fabric = nullptr;
    bool warn = false;
    int lower = 0, upper = 0;
    std::vector<sg::Sku> skus;
};

// A run of `count` neighbours of `all` (as a buyer orders a size range or a
// colour family), from a start the sequence draws.
void drawRun(const std::vector<sg::Named> &all, int count, sg::Rng &rng, int &n, int &start) {
    n = std::min<int>(count, int(all.size()));
    start = rng.range(0, int(all.size()) - n);
}

sg::Json namedRun(const std::vector<sg::Named> &all, int n, int start) {
    sg::Json out = sg::Json::array();
    for (int i = start; i < start + n; ++i)
        out.push_back({{"id", all[size_t(i)].id}, {"name", all[size_t(i)].name}});
    return out;
}

std::vector<DrawnGoods> drawGoods(Run &run) {
    SandboxWorld &w = run.world;
    std::vector<DrawnGoods> out;
    out.reserve(size_t(run.scale.goods));
    int id = 10001; // above the hand-written goods and those the client creates (3001 on)
    int barcode = 100001;
    for (int round = 0; int(out.size()) < run.scale.goods; ++round) {
        for (const sg::Kind &kind : run.trade ? run.trade->kinds : sg::garmentKinds()) {
            const int specId = SandboxWorld::findIn(w.units, kind.unitId).value("default_spec_id", 0);
            for (const char *stem : kind.names) {
                if (int(out.size()) >= run.scale.goods)
                    break;
                DrawnGoods d;
                d.id = id++;
                d.nth = int(out.size());
                d.round = round;
                d.kind = &kind;
                d.stem = stem;
                d.brand = &run.rng.pick(sg::kBrands);
                d.cost = run.rng.range(kind.costLo, kind.costHi);
                d.code = QStringLiteral("%1%2").arg(QString::fromLatin1(kind.codePrefix)).arg(d.id).toStdString();
                d.barcode = run.rng.chance(0.9) ? sg::ean13(run.trade ? run.trade->barcodePrefix : "690688", barcode++)
                                                : std::string();
                if (kind.colours)
                    drawRun(sg::kColours, run.rng.range(2, 4), run.rng, d.colourCount, d.colourStart);
                if (!kind.sizes.empty())
                    drawRun(kind.sizes, run.rng.range(3, int(kind.sizes.size())), run.rng, d.sizeCount, d.sizeStart);
                d.onShelves = run.rng.chance(0.92);
                if (!kind.fabrics.empty())
                    d.fabric = run.rng.pick(kind.fabrics);
                if (run.rng.chance(0.3)) {
                    d.warn = true;
                    d.lower = run.rng.range(5, 20);
                    d.upper = run.rng.range(200, 600);
                }
                // as skusOf reads them from the record
                d.skus = sg::skuGrid(specId, size_t(d.colourCount), size_t(d.sizeCount),
                                     [&](size_t c) { return sg::kColours[size_t(d.colourStart) + c].id; },
                                     [&](size_t z) { return kind.sizes[size_t(d.sizeStart) + z].id; });
                out.push_back(std::move(d));
            }
        }
    }
    return out;
}

// The record of a drawn goods; reads only what the world holds before the year.
sg::Json goodsRecord(const Run &run, const DrawnGoods &d) {
    using sg::Json;
    const SandboxWorld &w = run.world;
    const sg::Kind &kind = *d.kind;
    const sg::Named &brand = *d.brand;
    const std::string stem = d.stem;
    const int round = d.round;
    const std::vector<const char *> *editions = run.trade ? &run.trade->editions : nullptr;
    static const Json none = Json::object();
    const Json *unitFound = itemOf(w.units, kind.unitId);
    const Json &unit = unitFound ? *unitFound : none;
    Doc g(34);
    g["id"] = d.id;
    g["code"] = d.code;
    // later rounds are the next seasons' styles of the same kinds
    g["name"] = editions ? (round == 0 ? stem
                            : stem + " " + (*editions)[size_t(round - 1) % editions->size()]
                                  + (round > int(editions->size()) ? std::to_string(round) : std::string()))
                : round == 0 ? std::string(brand.name) + stem
                : round < 26 ? std::string(brand.name) + stem + QStringLiteral("%1款").arg(QChar(u'A' + round)).toStdString()
                             : std::string(brand.name) + stem + QStringLiteral("%1号款").arg(round).toStdString();
    g["barcode"] = d.barcode;
    g["photo"] = sandbox_pictures::keyOf(w.firmId, QString::fromStdString(d.code)).toStdString();
    g["class_id"] = kind.classId;
    g["unit_id"] = kind.unitId;
    g["unit_name"] = unit.value("name", std::string());
    g["unit_type"] = unit.value("unit_type", 0);
    g["def_price"] = sg::cents(d.cost * 2.0);
    g["default_spec_id"] = unit.value("default_spec_id", 0);
    Json specs = sg::specsOf(unit, d.cost);
    g["default_spec_name"] = specs.empty() ? std::string() : specs[0].value("name", std::string());
    g["specs"] = std::move(specs);
    g["color"] = kind.colours ? namedRun(sg::kColours, d.colourCount, d.colourStart) : Json::array();
    g["size"] = kind.sizes.empty() ? Json::array() : namedRun(kind.sizes, d.sizeCount, d.sizeStart);
    g["batch_state"] = kind.expDays > 0;
    g["exp_state"] = kind.expDays > 0;
    g["sn_state"] = kind.serial;
    g["exp_days"] = kind.expDays;
    g["warn_days"] = kind.warnDays;
    g["on_shelves"] = d.onShelves;
    g["comment"] = "";
    g["create_time"] = createdAt(run, d.nth);
    // The chosen values by type, as base/goods/info and the filters read them.
    const auto group = [&w](int typeId, int id, const char *name) {
        const Json &type = SandboxWorld::findIn(w.attrTypes, typeId);
        return Json{{"type_id", typeId},
                    {"type_name", type.is_null() ? std::string() : type.value("name", std::string())},
                    {"attr_list", Json::array({Json{{"id", id}, {"name", name}}})}};
    };
    // The brands are garment brands: the sister firms' goods carry none.
    if (run.trade) {
        g["attr"] = Json::array();
        g["attr_list"] = std::string();
    } else {
        Json attrs = Json::array({group(31, brand.id, brand.name)});
        QStringList attrIds{QString::number(brand.id)};
        if (d.fabric) {
            attrs.push_back(group(32, sg::fabricId(d.fabric), d.fabric));
            attrIds << QString::number(sg::fabricId(d.fabric));
        }
        g["attr"] = std::move(attrs);
        g["attr_list"] = attrIds.join(u',').toStdString();
    }
    // The stock warning, in the keys base/goods/info keeps it under.
    if (d.warn) {
        g["stock_warn"] = true;
        g["lower_limit"] = d.lower;
        g["upper_limit"] = d.upper;
    }
    return g.take();
}

// The stock the business starts the year with, SKU by SKU.
void openStock(Run &run, const std::vector<DrawnGoods> &drawn) {
    SandboxWorld &w = run.world;
    const QDate before = run.today.addDays(-365);
    qsizetype skus = 0;
    for (const DrawnGoods &d : drawn)
        skus += qsizetype(d.skus.size());
    w.stock().reserve(skus * 2, qsizetype(drawn.size())); // 总仓 holds every SKU, 分仓 more than half of them
    for (const DrawnGoods &d : drawn) {
        const int id = d.id;
        const bool batches = d.kind->expDays > 0;
        const bool serials = d.kind->serial;
        const int expDays = d.kind->expDays;
        const QString code = QString::fromStdString(d.code);
        const auto put = [&](const SandboxStock::Key &key, int qty) {
            w.stock().add(key, qty);
            if (batches) { // one or two batches made before the year began
                const int first = qty > 4 && run.rng.chance(0.5) ? qty / 2 : qty;
                for (int part = 0, left = qty; left > 0; ++part) {
                    const int n = part == 0 ? first : left;
                    const QDate made = before.addDays(-run.rng.range(1, std::max(2, expDays / 3)));
                    w.stock().addBatch(key, code + made.toString(QStringLiteral("yyMMdd")), made.toString(QStringLiteral("yyyy-MM-dd")), n);
                    left -= n;
                }
            }
            if (serials) {
                QStringList sns;
                for (int i = 0; i < qty; ++i)
                    sns << QStringLiteral("%1%2%3").arg(code, before.toString(QStringLiteral("yyMM"))).arg(run.serialNo++, 5, 10, QChar(u'0'));
                w.stock().addSerials(key, sns);
            }
        };
        for (const sg::Sku &sku : d.skus) {
            put({1, id, sku.specId, sku.sizeId, sku.colorId}, serials ? run.rng.range(4, 12) : run.rng.range(20, 60));
            if (run.rng.chance(0.6))
                put({2, id, sku.specId, sku.sizeId, sku.colorId}, run.rng.range(3, serials ? 6 : 15));
        }
    }
}

// Some lines of goods of the trade: each a goods with a few of its SKUs.
std::vector<Line> pickLines(Run &run, int count, int levelKey, int qtyLo, int qtyHi) {
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) {
        const int id = run.rng.pick(run.goodsIds);
        const Run::Facts &facts = run.factsOf(id);
        const std::vector<sg::Sku> &skus = facts.skus;
        Line line{id, {}, 0};
        line.price = levelKey >= 1 && levelKey <= 4 ? facts.prices[levelKey] : 0.0;
        const int n = std::min<int>(int(skus.size()), run.rng.range(1, run.scale.skusPerLine));
        const int start = run.rng.range(0, int(skus.size()) - n);
        for (int k = start; k < start + n; ++k)
            line.parts.push_back({skus[size_t(k)], double(run.rng.range(qtyLo, qtyHi)), {}, {}});
        lines.push_back(std::move(line));
    }
    return lines;
}

// The settlement account a bill's cash goes through: the till, WeChat or Alipay
// at the counter, the bank or the till for trade and money bills.
const sg::Json &accountFor(Run &run, bool retail, bool paying) {
    static const sg::Json none = sg::Json::object();
    if (!run.accounts) {
        run.accounts.emplace();
        for (const auto &s : run.world.subjects)
            if (s.value("par_code", std::string()) == "10")
                run.accounts->push_back(&s);
    }
    const std::vector<const sg::Json *> &accounts = *run.accounts;
    if (accounts.empty())
        return none;
    static const std::vector<int> counter{0, 0, 2, 3};
    const size_t n = accounts.size();
    const size_t at = retail   ? size_t(run.rng.pick(counter))
                      : paying ? size_t(run.rng.chance(0.85) ? 1 : 0) // the shop pays from the bank
                               : size_t(run.rng.chance(0.6) ? 1 : 0);
    return *accounts[std::min(at, n - 1)];
}

// Every bill whose cash moves an account names it in a money line, as the client saves one.
void addMoneyLine(Run &run, sg::Json &bill) {
    const int typeId = bill.value("type_id", 0);
    const double cash = bill.value("cash_money", 0.0);
    if (SandboxMoney::direction(typeId) == 0 || cash == 0 || !SandboxMoney::accountLines(bill).isEmpty())
        return;
    const auto tp = bill.find("tp_id");
    const bool retail = typeId == 4 && tp != bill.end() && tp->is_number_integer() && tp->get<int>() == run.walkIn;
    const sg::Json &account = accountFor(run, retail, SandboxMoney::direction(typeId) < 0);
    if (account.empty())
        return;
    if (!bill.contains("subject") || !bill["subject"].is_array())
        bill["subject"] = sg::Json::array();
    bill["subject"].push_back({{"id", run.nextPartId++},
                               {"name", account.value("name", std::string())},
                               {"code", account.value("code", std::string())},
                               {"money", cash},
                               {"link_id", account.value("link_id", sg::Json())}});
}

// The place of a bill in the firm's time: its id, the running number of its
// type and its time of day, given in the order the bills come.
struct Stamp {
    int id = 0;
    int number = 0;
    QDateTime time;
};

// The next moment of `day`: the bills of a day come between 09:00 and 21:00,
// those of the start day no later than the start; `gap` is the share of the
// day's mean gap this bill leaves after the one before it, times two.
QDateTime nextTime(Run &run, const QDate &day, double gap) {
    QDateTime open(day, QTime(9, 0), Qt::UTC);
    const QDateTime close = day == run.start.date() ? run.start : QDateTime(day, QTime(21, 0), Qt::UTC);
    if (open >= close)
        open = QDateTime(day, QTime(0, 0), Qt::UTC);
    if (!run.clock.isValid() || run.clock.date() != day || run.clock < open)
        run.clock = open;
    const qint64 step = std::max<qint64>(1, qint64(2 * gap * double(open.secsTo(close)) / run.perDay));
    const QDateTime next = run.clock.addSecs(step);
    run.clock = next > close ? std::max(close, run.clock) : next;
    return run.clock;
}

Stamp takeStamp(Run &run, int typeId, const QDate &day, double gap) {
    const int number = run.numbers.value(typeId, 0) + 1;
    run.numbers.insert(typeId, number);
    return {run.nextBillId++, number, nextTime(run, day, gap)};
}

// Id, code (the firm's numbering: prefix, "MMdd" of its day, running number)
// and times of a bill, and its id in its rows.
void applyStamp(Run &run, sg::Json &bill, const Stamp &stamp, const QDate &day) {
    const int typeId = bill.value("type_id", 0);
    auto known = run.prefixes.find(typeId);
    if (known == run.prefixes.end())
        known = run.prefixes.insert(typeId, QString::fromStdString(configOf(typeId).value("prefix", std::string())));
    // printed by hand: Qt's date formats were a good part of a large year's stamping
    const QDate on = stamp.time.date();
    const QTime at = stamp.time.time();
    char time[32], code[32];
    std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", on.year(), on.month(), on.day(), at.hour(), at.minute(),
                  at.second());
    std::snprintf(code, sizeof code, "%02d%02d%05d", day.month(), day.day(), stamp.number);
    bill["id"] = stamp.id;
    bill["code"] = known->toStdString() + code;
    bill["create_time"] = time;
    bill["account_time"] = bill.value("status", 0) == 0 ? std::string() : std::string(time);
    for (auto &row : bill["rows"]) {
        if (row.contains("bill_id"))
            row["bill_id"] = stamp.id;
        for (auto &d : row["details"])
            if (d.contains("bill_id"))
                d["bill_id"] = stamp.id;
    }
}

void post(Run &run, sg::Json bill, std::optional<Stamp> stamp = std::nullopt) {
    const int kind = bill.value("type_id", 0);
    if (kind >= 1 && kind <= 12 && bill["rows"].empty())
        return; // none of its goods was there to take
    const double gap = bill.value("gap", 0.5);
    bill.erase("gap");
    const QDate day = QDate::fromString(QString::fromStdString(bill.value("date", std::string())), Qt::ISODate);
    applyStamp(run, bill, stamp ? *stamp : takeStamp(run, bill.value("type_id", 0), day, gap), day);
    addMoneyLine(run, bill);
    const int typeId = bill.value("type_id", 0);
    const int id = bill.value("id", 0);
    const int tpId = bill["tp_id"].is_number() ? bill["tp_id"].get<int>() : 0;
    if (tpId) {
        auto first = run.firstBill.find(tpId);
        if (first == run.firstBill.end())
            run.firstBill.insert(tpId, day);
        else if (day < *first)
            *first = day;
    }
    const bool open = (typeId == 1 || typeId == 4) && bill.value("status", 0) >= 1
                      && bill.value("cash_money", 0.0) < bill.value("final_total", 0.0);
    run.world.bills().store(std::move(bill));
    if (open && tpId)
        run.openOf[tpId].push_back(id);
}

// The lines of a hand-written bill of `amount`: goods at the price level of
// their kind of bill (cost for a purchase, wholesale for a sale), as many pieces
// as the amount buys, a sale no more than 总仓 holds; the last line is of goods
// cheap enough for its quantity to meet the amount within a few per cent.
std::vector<Line> linesForAmount(Run &run, int typeId, double amount) {
    const int level = typeId == 1 ? 1 : 3;
    const int count = std::clamp(int(std::ceil(amount / 2500)), 1, 6);
    QHash<SandboxStock::Key, double> taken;
    std::vector<Line> lines;
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        const double share = last ? amount - sum : amount / count;
        for (int attempt = 0; attempt < 60; ++attempt) {
            Line line = pickLines(run, 1, level, 1, 1).front();
            if (line.price <= 0 || (last && attempt < 59 && line.price > share / 15))
                continue;
            const double pieces = std::max(1.0, std::round(share / line.price));
            // spread over the line's SKUs, each as far as its stock goes
            double left = pieces;
            for (size_t k = 0; k < line.parts.size(); ++k) {
                Line::Part &p = line.parts[k];
                const SandboxStock::Key key{1, line.goodsId, p.sku.specId, p.sku.sizeId, p.sku.colorId};
                double q = std::ceil(left / double(line.parts.size() - k));
                if (typeId == 4)
                    q = std::min(q, std::max(0.0, std::floor(run.world.stock().qty(key) - taken.value(key))));
                p.qty = q;
                left -= q;
            }
            if (left > 0 && attempt < 59)
                continue;
            std::erase_if(line.parts, [](const Line::Part &p) { return p.qty <= 0; });
            if (line.parts.empty())
                continue;
            double qty = 0;
            for (const Line::Part &p : line.parts) {
                taken[{1, line.goodsId, p.sku.specId, p.sku.sizeId, p.sku.colorId}] += p.qty;
                qty += p.qty;
            }
            if (!last) {
                sum += qty * line.price;
                lines.push_back(std::move(line));
                break;
            }
            // The last line meets the amount to the cent at cent prices (a price
            // of more places set the bill's SKU parts, rows and total cents apart):
            // its pieces at the amount's share rounded down, one piece carrying the rest.
            const qint64 shareCents = std::llround(share * 100);
            const qint64 pieceCents = std::max<qint64>(1, shareCents / qint64(qty));
            const qint64 restCents = shareCents - pieceCents * qint64(qty);
            line.price = double(pieceCents) / 100;
            if (restCents > 0) {
                Line one = line;
                one.parts = {line.parts.back()};
                one.parts.front().qty = 1;
                one.price = double(pieceCents + restCents) / 100;
                if ((line.parts.back().qty -= 1) <= 0)
                    line.parts.pop_back();
                if (!line.parts.empty())
                    lines.push_back(std::move(line));
                lines.push_back(std::move(one));
            } else {
                lines.push_back(std::move(line));
            }
            break;
        }
    }
    return lines;
}

// The hand-written open bills: the same partners, dates and amounts, with goods
// lines chosen on their day from what the shop holds then.
struct HandWritten {
    QDate day;
    sg::Json written;
};

std::vector<HandWritten> handWrittenOpenBills(Run &run) {
    using sg::Json;
    const Json &written = sandboxData(QStringLiteral("partner/open_bills.json"));
    const auto dateOf = [](const Json &b) {
        return QDate::fromString(QString::fromStdString(b.value("date", std::string())), QStringLiteral("yyyy-MM-dd"));
    };
    // The file's days keep their distances; the newest falls three weeks before the start day.
    QDate newest;
    for (const auto &b : written)
        if (dateOf(b).isValid() && (!newest.isValid() || dateOf(b) > newest))
            newest = dateOf(b);
    const qint64 shift = newest.isValid() ? newest.daysTo(run.today) - 21 : 0;
    std::vector<HandWritten> out;
    for (const auto &b : written)
        out.push_back({dateOf(b).addDays(shift), b});
    std::stable_sort(out.begin(), out.end(), [](const auto &x, const auto &y) { return x.day < y.day; });
    return out;
}

// A hand-written open bill, numbered and timed among the year's bills on its day.
sg::Json handWrittenBill(Run &run, const HandWritten &h) {
    const sg::Json &b = h.written;
    const int typeId = b.value("type_id", 0);
    const double finalTotal = b.value("final_total", 0.0);
    sg::Json bill = makeBill(run, typeId, h.day, b.value("status", 1), b.value("tp_id", 0), 1, 0, typeId == 1 ? 3 : 2,
                             linesForAmount(run, typeId, finalTotal), b.value("cash_money", 0.0));
    bill["total"] = finalTotal;
    bill["final_total"] = finalTotal;
    bill["cash_money"] = b.value("cash_money", 0.0);
    bill["settle"] = b.value("settle", 0);
    return bill;
}

// The customers came over the year, a few each month, each some days before its
// first bill (those without a bill on any day of the year). Drawn from the id,
// not from the run's random numbers, so the year's business stays as it is.
void spreadCustomerDates(Run &run) {
    const QDate first = run.today.addDays(-364);
    for (const int id : run.customers) {
        sg::Json *p = run.world.partners().partner(id);
        if (!p)
            continue;
        quint64 h = quint64(id) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        QDate day = first.addDays(qint64(h % 365));
        const QDate bill = run.firstBill.value(id);
        if (bill.isValid() && day >= bill)
            day = bill.addDays(-1 - qint64((h >> 20) % 7));
        const QTime at(8 + int((h >> 40) % 10), int((h >> 48) % 60));
        if (QDateTime(day, at, Qt::UTC) > run.start)
            day = day.addDays(-1);
        (*p)["create_time"] = QDateTime(day, at, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    }
}

// A bill the demo firm shows off: made after the year, so that the year's
// business is what it is without it, yet placed in the firm's time on its day.
struct Showcase {
    QDate day;
    int typeId = 0;
    std::function<sg::Json()> make;
    std::optional<Stamp> stamp;
};

void yearOfBusiness(Run &run, std::vector<Showcase> &showcases) {
    using sg::Json;
    SandboxWorld &w = run.world;
    const std::vector<HandWritten> handWritten = run.trade ? std::vector<HandWritten>{} : handWrittenOpenBills(run);
    size_t nextHand = 0;
    const std::vector<int> sellers{1, 2, 4, 5};
    const std::vector<int> buyers{1, 3, 6};
    const QDate first = run.today.addDays(-364);
    for (QDate day = first; day <= run.today; day = day.addDays(1)) {
        while (nextHand < handWritten.size() && handWritten[nextHand].day <= day)
            post(run, handWrittenBill(run, handWritten[nextHand++]));
        const bool weekend = day.dayOfWeek() >= 6;
        const int sales = run.rng.chance(run.scale.salesShare)
                              ? run.rng.range(run.scale.salesLo + weekend, run.scale.salesHi + weekend) : 0;
        for (int i = 0; i < sales; ++i) {
            const bool retail = run.rng.chance(0.35);
            const int tp = retail ? run.walkIn : run.rng.pick(run.customers);
            const int owner = run.rng.pick(sellers);
            const int whse = owner == 2 || owner == 5 ? 2 : 1;
            std::vector<Line> lines = pickLines(run, run.rng.range(1, 4), retail ? 2 : 3, 1, retail ? 2 : 6);
            double total = 0;
            for (const Line &l : lines)
                for (const Line::Part &p : l.parts)
                    total += p.qty * l.price;
            const double r = run.rng.unit();
            const double cash = retail || r < 0.4 ? total : r < 0.7 ? sg::cents(total * run.rng.range(2, 8) / 10.0) : 0.0;
            const int status = run.rng.chance(0.03) ? 0 : run.rng.chance(0.15) ? 2 : 1;
            const int source = run.rng.chance(0.06) ? 2 : 0;
            post(run, makeBill(run, 4, day, status, tp, whse, 0, owner, lines, cash, source));
        }
        for (int again = 0; again < run.scale.others && run.rng.chance(run.scale.otherShare); ++again) {
            if (run.rng.chance(0.3)) {
                const int tp = run.rng.pick(run.customers);
                post(run, makeBill(run, 5, day, 1, tp, 1, 0, run.rng.pick(sellers), pickLines(run, 1, 3, 1, 2), 0));
            }
            if (run.rng.chance(0.15))
                post(run, makeBill(run, 6, day, 1, run.rng.pick(run.customers), 1, 0, run.rng.pick(sellers),
                                   pickLines(run, run.rng.range(1, 3), 3, 2, 8), 0));
            if (day.dayOfWeek() == 2 || day.dayOfWeek() == 5) {
                const int tp = run.rng.pick(run.suppliers);
                std::vector<Line> lines = pickLines(run, run.rng.range(2, 5), 1, 5, 20);
                double total = 0;
                for (const Line &l : lines)
                    for (const Line::Part &p : l.parts)
                        total += p.qty * l.price;
                const double cash = run.rng.chance(0.3) ? total : run.rng.chance(0.5) ? sg::cents(total / 2) : 0.0;
                post(run, makeBill(run, 1, day, run.rng.chance(0.04) ? 0 : 1, tp, 1, 0, run.rng.pick(buyers), lines, cash));
            }
            if (run.rng.chance(0.08))
                post(run, makeBill(run, 2, day, 1, run.rng.pick(run.suppliers), 1, 0, 3, pickLines(run, 1, 1, 1, 3), 0));
            if (run.rng.chance(0.08))
                post(run, makeBill(run, 3, day, 1, run.rng.pick(run.suppliers), 1, 0, 3, pickLines(run, 2, 1, 10, 30), 0));
            if (run.rng.chance(0.2))
                post(run, makeBill(run, 7, day, 1, 0, 1, 2, run.rng.pick(buyers), pickLines(run, run.rng.range(1, 3), 1, 2, 6), 0));
            if (run.rng.chance(0.05))
                post(run, makeBill(run, 12, day, 1, 0, 2, 1, 2, pickLines(run, 2, 1, 3, 8), 0));
            if (run.rng.chance(0.04))
                post(run, makeBill(run, 8, day, 1, 0, 1, 0, 3, pickLines(run, 1, 1, 1, 2), 0));
            if (run.rng.chance(0.05))
                post(run, makeBill(run, 9, day, 1, 0, run.rng.chance(0.5) ? 1 : 3, 0, 3, pickLines(run, 1, 1, 1, 2), 0));
            if (day.day() == 28)
                post(run, makeBill(run, 10, day, 1, 0, 1, 0, 3, pickLines(run, 2, 1, -2, 2), 0));
            // receipts and payments against what is open
            if (run.rng.chance(0.8)) {
                const int tp = run.rng.pick(run.customers);
                const sg::Json *p = w.partners().partner(tp);
                if (p && p->value("debt", 0.0) > 0)
                    post(run, makeMoneyBill(run, 14, day, tp, run.rng.pick(sellers),
                                            sg::cents(p->value("debt", 0.0) * run.rng.range(3, 10) / 10.0)));
            }
            if (run.rng.chance(0.4)) {
                const int tp = run.rng.pick(run.suppliers);
                const sg::Json *p = w.partners().partner(tp);
                if (p && p->value("debt", 0.0) > 0)
                    post(run, makeMoneyBill(run, 13, day, tp, 7, sg::cents(p->value("debt", 0.0) * run.rng.range(2, 8) / 10.0)));
            }
            if (run.rng.chance(0.35))
                post(run, makeExpense(run, 15, day, 7));
            if (run.rng.chance(0.08))
                post(run, makeExpense(run, 16, day, 7));
        }
        for (Showcase &sc : showcases)
            if (sc.day == day)
                sc.stamp = takeStamp(run, sc.typeId, day, 0.5);
    }
    while (nextHand < handWritten.size())
        post(run, handWrittenBill(run, handWritten[nextHand++]));
    for (Showcase &sc : showcases)
        post(run, sc.make(), sc.stamp);
}

// The bills the demo firm shows off on purpose: a sale of colours and sizes to
// 杭州四季青服饰批发部 today, a purchase draft of batch goods, an assembly.
std::vector<Showcase> showcaseBills(Run &run) {
    SandboxWorld &w = run.world;
    std::vector<Showcase> out;
    out.push_back({run.today, 4, [&run, &w] {
                       const int shirt = run.goodsIds.front();
                       std::vector<Line> sale{{shirt, {}, 0}};
                       const sg::Json *g = w.goods().find(shirt);
                       sale[0].price = sandboxFind(g->at("specs"), "id", g->at("default_spec_id")).at("prices").value("3", 0.0);
                       for (const sg::Sku &sku : sg::skusOf(*g))
                           sale[0].parts.push_back({sku, 2, {}, {}});
                       return makeBill(run, 4, run.today, 1, 2, 1, 0, 2, sale, 0);
                   }});
    out.push_back({run.today, 1, [&run] {
                       std::vector<Line> batch{{2180, {{{51, 0, 0}, 24, QStringLiteral("HL%1").arg(run.today.toString(QStringLiteral("yyMMdd"))),
                                                        run.today.addDays(-10).toString(QStringLiteral("yyyy-MM-dd"))}},
                                                12}};
                       return makeBill(run, 1, run.today, 0, 301, 1, 0, 3, batch, 0);
                   }});
    // a gift box of a T-shirt and socks: materials out of 总仓, the boxes into 总仓;
    // the box is a goods of its own, never bought, worth what went into it
    const int shirt = run.goodsIds.front();
    const int socks = run.goodsIds.back();
    const int box = socks + 1;
    {
        sg::Json g = *w.goods().find(shirt);
        const double cost = SandboxWorld::findIn(g.at("specs"), g.value("default_spec_id", 0))["prices"].value("1", 0.0)
                            + SandboxWorld::findIn(w.goods().find(socks)->at("specs"), w.goods().find(socks)->value("default_spec_id", 0))["prices"].value("1", 0.0);
        g["id"] = box;
        g["code"] = QStringLiteral("LH%1").arg(box).toStdString();
        g["name"] = "T恤袜子礼盒";
        g["barcode"] = "";
        g["photo"] = sandbox_pictures::keyOf(w.firmId, QStringLiteral("LH%1").arg(box)).toStdString();
        g["def_price"] = sg::cents(cost * 2.0);
        g["specs"] = sg::specsOf(SandboxWorld::findIn(w.units, g.value("unit_id", 0)), cost);
        g["color"] = sg::Json::array();
        g["size"] = sg::Json::array();
        g["create_time"] = sg::createdAt(run, int(run.goodsIds.size()));
        g.erase("stock_warn");
        g.erase("lower_limit");
        g.erase("upper_limit");
        w.goods().add(std::move(g));
    }
    out.push_back({run.today.addDays(-3), 11, [&run, &w, shirt, socks, box] {
                       const sg::Json *g = w.goods().find(shirt);
                       const sg::Json *s = w.goods().find(socks);
                       std::vector<Line> assembly{{shirt, {{sg::skusOf(*g).front(), 5, {}, {}}}, 0},
                                                  {socks, {{sg::skusOf(*s).front(), 5, {}, {}}}, 0},
                                                  {box, {{sg::skusOf(*w.goods().find(box)).front(), 5, {}, {}}}, 0, true}};
                       return makeBill(run, 11, run.today.addDays(-3), 1, 0, 1, 1, 3, assembly, 0);
                   }});
    return out;
}

// What a sister firm shows off: the food shop a batch bought long ago that
// expires within its warning days and a batch found past its expiry; the
// electronics shop a sale of numbered goods today.
std::vector<Showcase> sisterShowcase(Run &run) {
    SandboxWorld &w = run.world;
    std::vector<Showcase> out;
    const int supplier = run.suppliers.empty() ? 0 : run.suppliers.front();
    int fresh = 0, keeping = 0, numbered = 0;
    for (const int id : run.goodsIds) {
        const sg::Json &g = *w.goods().find(id);
        const int days = g.value("exp_days", 0);
        if (!fresh && days > 0 && days <= 45)
            fresh = id;
        if (!keeping && days >= 180)
            keeping = id;
        if (!numbered && g.value("sn_state", false))
            numbered = id;
    }
    const auto lineOf = [&w](int id, double qty, int level, const QString &batch = {}, const QString &prodDate = {}) {
        const sg::Json &g = *w.goods().find(id);
        const sg::Json *spec = itemOf(g.at("specs"), g.at("default_spec_id").get<int>());
        Line line{id, {{sg::skusOf(g).front(), qty, batch, prodDate}}, spec ? spec->at("prices").value(std::to_string(level), 0.0) : 0.0};
        return std::vector<Line>{line};
    };
    if (fresh) {
        const sg::Json &g = *w.goods().find(fresh);
        const int days = g.value("exp_days", 0), warn = g.value("warn_days", 0);
        const QDate made = run.today.addDays(-(days - std::max(1, warn / 2)));
        const QString batch = QString::fromStdString(g.value("code", std::string())) + made.toString(QStringLiteral("yyMMdd")) + QStringLiteral("N");
        out.push_back({made.addDays(1), 1, [&run, lineOf, fresh, made, batch, supplier] {
                           return makeBill(run, 1, made.addDays(1), 1, supplier, 1, 0, 3,
                                           lineOf(fresh, 30, 1, batch, made.toString(QStringLiteral("yyyy-MM-dd"))), 0);
                       }});
    }
    if (keeping) {
        const sg::Json &g = *w.goods().find(keeping);
        const QDate made = run.today.addDays(-(g.value("exp_days", 0) + 15));
        const QString batch = QString::fromStdString(g.value("code", std::string())) + made.toString(QStringLiteral("yyMMdd")) + QStringLiteral("X");
        out.push_back({run.today.addDays(-2), 8, [&run, lineOf, keeping, made, batch] {
                           return makeBill(run, 8, run.today.addDays(-2), 1, 0, 2, 0, 3,
                                           lineOf(keeping, 6, 1, batch, made.toString(QStringLiteral("yyyy-MM-dd"))), 0);
                       }});
    }
    if (numbered)
        out.push_back({run.today, 4, [&run, lineOf, numbered] {
                           return makeBill(run, 4, run.today, 1, run.customers.empty() ? run.walkIn : run.customers.front(), 1, 0,
                                           2, lineOf(numbered, 2, 3), 0);
                       }});
    return out;
}

} // namespace sandbox_generator

namespace sandbox_generator {

// With KELVO_SANDBOX_TIMES set, how long each step of making a firm took, on stderr.
struct Phases {
    bool on = qEnvironmentVariableIsSet("KELVO_SANDBOX_TIMES");
    QElapsedTimer clock;
    Phases() { clock.start(); }
    void done(const char *step) {
        if (on)
            std::fprintf(stderr, "kelvo-sandbox: %s %lld ms\n", step, clock.restart());
    }
};

} // namespace sandbox_generator

void SandboxGenerator::generate(SandboxWorld::Firm firm, const QDate &today) {
    using sandbox_generator::Json;
    sandbox_generator::Phases phases;
    world_.today = today;
    world_.firm_ = firm;
    world_.books_.setPaused(true); // the year goes into the books at once, in time order
    world_.bills_.logMoves_ = false;
    world_.loadHandWritten();
    const sandbox_generator::Trade *trade = firm == SandboxWorld::Firm::food          ? &sandbox_generator::foodTrade()
                                            : firm == SandboxWorld::Firm::electronics ? &sandbox_generator::electronicsTrade()
                                            : firm == SandboxWorld::Firm::household   ? &sandbox_generator::householdTrade()
                                                                                      : nullptr;
    sandbox_generator::Scale scale;
    if (firm == SandboxWorld::Firm::large)
        scale = {.goods = 100000, .customers = 20000, .salesLo = 340, .salesHi = 380, .others = 100, .full = false,
                 .skusPerLine = 2};
    if (trade)
        scale = {.goods = 60, .customers = 40, .salesLo = 0, .salesHi = 1, .skusPerLine = 1, .salesShare = 0.42,
                 .otherShare = 0.18};
    sandbox_generator::Run run(world_, trade ? trade->seed : 0x6B656C766F2D3232ull, today, scale);
    run.trade = trade;
    // No bill of the start day is later than the start.
    run.start = QDateTime(today, Clock::now().time(), Qt::UTC);
    run.perDay = std::max(4, scale.salesHi + 1 + 4 * scale.others);
    if (firm == SandboxWorld::Firm::large) {
        run.nextBillId = 1000001; // clear of the hand-written bills and of those the client saves
        run.nextPartId = 10000001;
    }
    if (trade) {
        world_.firmName = QString::fromUtf8(trade->firmName);
        world_.firmId = trade->firmId;
        world_.units = trade->units;
        world_.goodsClasses = trade->classes;
        world_.staff = Json::array();
        for (const auto &u : sandboxData(QStringLiteral("firm/staff.json")).value("sister_users", Json::array()))
            if (u.value("firm_id", 0) == trade->firmId)
                world_.staff.push_back(u);
        // the walk-in customer as every firm has it, and the trade's suppliers
        for (const auto &c : sandboxData(QStringLiteral("partner/customers.json")))
            if (c.value("sys", false))
                world_.partners_.add(c, 0);
        int id = 301;
        for (const char *name : trade->suppliers) {
            Json p{{"birthday", ""}, {"comment", ""}, {"create_time", "2024-03-01 09:00:00"}, {"debt", 0.0},
                   {"discount", 1.0}, {"id", id}, {"img", ""}, {"level_id", 1}, {"name", name}, {"owner_id", 1},
                   {"status", 1}, {"sys", false}, {"tel", QStringLiteral("0571-8%1").arg(6600000 + id).toStdString()},
                   {"type", 0}};
            world_.partners_.add(std::move(p), run.rng.chance(0.5) ? run.rng.range(500, 8000) : 0.0);
            ++id;
        }
    }
    for (const auto &p : world_.partners().all()) {
        const int id = p.value("id", 0);
        if (p.value("sys", false))
            run.walkIn = id;
        else if (p.value("type", 0) == 1)
            run.customers.push_back(id);
        else
            run.suppliers.push_back(id);
    }
    // What the accounts held before the year: the till, the bank, the two wallets.
    const double openScale = firm == SandboxWorld::Firm::large ? 100 : firm == SandboxWorld::Firm::electronics ? 3 : 1;
    const std::pair<const char *, double> openings[] = {{"1001", 6000}, {"1002", 180000}, {"1003", 3500}, {"1004", 2500}};
    for (const auto &[code, money] : openings)
        world_.money_.setOpeningBalance(QString::fromLatin1(code), money * openScale);
    // the hand-written goods without a picture get a drawn one too
    for (const auto &g : std::vector<Json>(world_.goods().all()))
        if (g.value("photo", std::string()).empty())
            if (Json *own = world_.goods().find(g.value("id", 0)))
                (*own)["photo"] = sandbox_pictures::keyOf(world_.firmId, QString::fromStdString(g.value("code", std::string()))).toStdString();
    sandbox_generator::makeCustomers(run);
    phases.done("customers");
    // The catalogue's records are built on a second thread while the opening
    // stock goes in: both follow from what the sequence drew for each goods.
    const std::vector<sandbox_generator::DrawnGoods> drawn = sandbox_generator::drawGoods(run);
    std::vector<Json> records(drawn.size());
    std::vector<sandbox_generator::Run::Facts> facts(drawn.size());
    std::atomic<size_t> next = 0;
    const auto build = [&run, &drawn, &records, &facts, &next] {
        for (size_t i = next++; i < drawn.size(); i = next++) {
            records[i] = sandbox_generator::goodsRecord(run, drawn[i]);
            facts[i] = sandbox_generator::Run::factsFrom(records[i], drawn[i].skus);
        }
    };
    auto building = std::async(std::launch::async, build);
    phases.done("goods drawn");
    sandbox_generator::openStock(run, drawn);
    phases.done("opening stock");
    build(); // what is left, beside the other thread
    building.get();
    run.generated = std::move(facts);
    run.firstGoods = drawn.empty() ? 0 : drawn.front().id;
    for (size_t i = 0; i < drawn.size(); ++i) {
        world_.goods().add(std::move(records[i]));
        run.goodsIds.push_back(drawn[i].id);
    }
    world_.opening_ = world_.stock_;
    phases.done("goods");
    // The mall shows shelved goods of the catalogue: the sister firms a small one.
    world_.mall_.load(world_, trade ? QStringLiteral("sister.json") : QStringLiteral("garment.json"),
                      firm == SandboxWorld::Firm::large ? 30 : 0);
    phases.done("mall");
    std::vector<sandbox_generator::Showcase> showcases =
        trade ? sandbox_generator::sisterShowcase(run) : sandbox_generator::showcaseBills(run);
    sandbox_generator::yearOfBusiness(run, showcases);
    sandbox_generator::spreadCustomerDates(run);
    phases.done("year of bills");
    // The firm's numbering goes on after the year's bills; new bills take ids after them.
    for (auto &t : world_.billTypes)
        if (const int last = run.numbers.value(t.value("type_id", 0), 0); last >= t.value("max_number", 1))
            t["max_number"] = last + 1;
    world_.bills_.lastBillId_ = std::max(world_.bills_.lastBillId_, run.nextBillId - 1);
    // The accounts opened with enough that the year never overdrew one.
    QHash<QString, double> running, lowest;
    for (const SandboxMoneyMove &m : world_.money_.moves()) {
        running[m.code] += m.money;
        lowest[m.code] = std::min(lowest.value(m.code), running[m.code]);
    }
    for (auto it = lowest.constBegin(); it != lowest.constEnd(); ++it) {
        const double opening = world_.money_.openingBalance(it.key());
        if (opening + *it < 1000)
            world_.money_.setOpeningBalance(it.key(), std::ceil((1000 - *it) / 1000) * 1000);
    }
    // The year is in the bills and the opening stock; the movement log starts with the sandbox.
    world_.bills_.moves_.clear();
    world_.bills_.logMoves_ = true;
    world_.books_.setPaused(false);
    phases.done("accounts");
    world_.books_.rebuild();
    phases.done("books");
}
