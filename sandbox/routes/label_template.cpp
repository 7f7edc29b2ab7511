/*
 * Lets a client list, add and replace label templates and ask which data a label element can show.
 * Template access goes through templates(), which fills world.labelTemplates on first use; list
 * reads that array and save changes it in place, so a saved template shows in the next list. save
 * checks the body before it changes the array, gives out ids by nextId and answers with the stored
 * form. Registration also puts a drawn PNG into SandboxCos.
 */
#include "sandbox_cos.h"
#include "sandbox_data.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

// The firm's label templates (a store per firm, from the demo data of its trade):
//   GET other/template/label/list   id → that template, or [] when the firm has none of it;
//                                   no id → every template of the firm, in order
//   PUT other/template/label/list   a whole template: "id" null adds it under a new id
//                                   (its elements get ids), a known id replaces that
//                                   template, an unknown one is refused
//   GET other/template/label/field  the data a label element can show: the label
//                                   values by name, and one "attr" per attribute type
namespace label_template_route {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::textOf;

const char *kData = "other/label_templates.json";

// Null marks a list not loaded yet. The assignment copies the trade's part, so later saves change
// this world's copy and not the shared data. A firm that is neither food nor electronics gets the
// garment set.
Json &templates(SandboxWorld &world) {
    if (world.labelTemplates.is_null()) {
        const Json &all = sandboxData(QString::fromLatin1(kData));
        const char *trade = world.firm() == SandboxWorld::Firm::food          ? "food"
                          : world.firm() == SandboxWorld::Firm::electronics ? "electronics"
                                                                             : "garment";
        world.labelTemplates = all.at(trade);
    }
    return world.labelTemplates;
}

SandboxReply list(SandboxWorld &world, const SandboxRequest &r) {
    const Json &all = templates(world);
    if (!r.hasQuery(QStringLiteral("id")))
        return SandboxReply::ok(all);
    bool ok = false;
    const int id = r.queryValue(QStringLiteral("id")).toInt(&ok);
    if (!ok)
        return SandboxReply::refusal(QStringLiteral("参数错误：id"));
    Json out = Json::array();
    for (const Json &t : all)
        if (intOf(t, "id") == id)
            out.push_back(t);
    return SandboxReply::ok(out);
}

// Highest stored id plus one: ids 1 and 4 give 5, and an empty list gives 1. With elements set it
// looks through the elements of all templates together, so numbering does not start again in each
// template.
qint64 nextId(const Json &all, bool elements) {
    qint64 top = 0;
    for (const Json &t : all) {
        if (!elements)
            top = std::max<qint64>(top, intOf(t, "id"));
        else if (t.contains("fields") && t["fields"].is_array())
            for (const Json &f : t["fields"])
                top = std::max<qint64>(top, intOf(f, "id"));
    }
    return top + 1;
}

SandboxReply save(SandboxWorld &world, const SandboxRequest &r) {
    Json body = r.jsonBody();
    if (!body.is_object() || !body.contains("fields") || !body["fields"].is_array())
        return SandboxReply::refusal(QStringLiteral("参数错误：fields"));
    // The type is tested first, since get<double>() throws on text. 1 passes, 0.5 is refused.
    for (const char *key : {"width", "height"})
        if (!body.contains(key) || !body[key].is_number() || body[key].get<double>() < 1)
            return SandboxReply::refusal(QStringLiteral("标签宽度和高度至少为1毫米"));
    // Checked for all elements up front, because the loop that sets their ids would throw on a
    // text or a number.
    for (const Json &f : body["fields"])
        if (!f.is_object())
            return SandboxReply::refusal(QStringLiteral("参数错误：fields"));
    Json &all = templates(world);
    const bool isNew = !body.contains("id") || body["id"].is_null();
    qint64 id = 0;
    Json *target = nullptr;
    if (isNew) {
        id = nextId(all, false);
    } else {
        if (!body["id"].is_number_integer())
            return SandboxReply::refusal(QStringLiteral("参数错误：id"));
        id = body["id"].get<qint64>();
        // target points into the array, so nothing may be added to the array before the write
        // below.
        for (Json &t : all)
            if (intOf(t, "id") == id)
                target = &t;
        if (!target)
            return SandboxReply::refusal(QStringLiteral("标签模板不存在"));
    }
    body["id"] = id;
    // Read once from the stored templates: with 12 as the highest, two elements without ids get 13
    // and 14. Elements that bring an id keep it.
    qint64 fieldId = nextId(all, true);
    for (Json &f : body["fields"]) {
        if (!f.contains("id") || f["id"].is_null())
            f["id"] = fieldId++;
        // Set on each element whatever was sent, so it agrees with the template's own id.
        f["template_id"] = id;
        f.erase("imageBytes"); // the designer's own bytes are no stored value
    }
    // The whole template is replaced and nothing is merged: what the body leaves out is gone.
    if (target)
        *target = body;
    else
        all.push_back(body);
    return SandboxReply::ok(body);
}

Json fieldRow(const char *entity, const QString &exValue, int firmId, const QString &title) {
    return Json{{"entity", entity}, {"ex_value", exValue.toStdString()}, {"firm_id", firmId}, {"title", title.toStdString()}};
}

SandboxReply fields(SandboxWorld &world) {
    static const std::pair<const char *, const char *> kValues[] = {
        {"name", "商品名称"},      {"code", "货号"},       {"barcode", "条码"},     {"unit_name", "单位"},
        {"spec_name", "规格"},     {"color_name", "颜色"}, {"size_name", "尺码"},   {"price", "零售价"},
        {"cart_price", "单据价格"}, {"batch_code", "批次号"}, {"prod_date", "生产日期"}, {"exp_days", "保质期"},
        {"exp_date", "到期日期"},  {"comment", "备注"}};
    Json out = Json::array();
    for (const auto &[entity, title] : kValues)
        out.push_back(fieldRow(entity, QString(), world.firmId, QString::fromUtf8(title)));
    // These rows share the entity "attr" and are told apart by ex_value, the attribute type's id.
    for (const Json &type : world.attrTypes)
        out.push_back(fieldRow("attr", QString::number(intOf(type, "id")), world.firmId, textOf(type, "name")));
    return SandboxReply::ok(out);
}

// The brand tag on the garment firm's hang tag.
QByteArray tagPng() {
    QImage img(120, 120, QImage::Format_ARGB32);
    // Cleared first, as a new QImage holds undefined pixels and the corners outside the circle are
    // never painted.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x22, 0x22, 0x22));
    p.drawEllipse(QRectF(4, 4, 112, 112));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(34, 30, 14, 60));
    p.drawRect(QRectF(34, 30, 52, 14));
    p.drawRect(QRectF(34, 54, 40, 12));
    // Painting has to end before the image is read for saving.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

} // namespace
} // namespace label_template_route

void register_label_template(SandboxServer &server) {
    using namespace label_template_route;
    // Not const here: save writes to the world, and even list may load the templates into it.
    SandboxWorld *world = &SandboxWorld::of(server);
    SandboxCos::of(server).store(QStringLiteral("template/10001/tag_logo.png"), tagPng());
    server.route(QStringLiteral("GET"), QStringLiteral("other/template/label/list"),
                 [world](const SandboxRequest &r) { return label_template_route::list(*world, r); });
    server.route(QStringLiteral("PUT"), QStringLiteral("other/template/label/list"),
                 [world](const SandboxRequest &r) { return label_template_route::save(*world, r); });
    server.route(QStringLiteral("GET"), QStringLiteral("other/template/label/field"),
                 [world](const SandboxRequest &) { return label_template_route::fields(*world); });
}
