/*
 * Keeps a firm's print templates as one JSON array in the world and lets the routes list, read,
 * reorder, add, replace and delete them. The array is filled from the demo data the first time a
 * handler asks for it, and from then on it is the only copy that handlers read and change. Saved
 * templates are normalised before they enter it. Order in the list comes from each template's
 * sort_id, not from its place in the array.
 */
#include "sandbox_data.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <algorithm>

// The firm's bill print templates (a store per firm, from the demo data of its trade):
//   GET    other/template/prt/list    bill_type_id → the type's and the all-type templates by "sort_id", without rows
//   GET    other/template/prt/detail  template_id → the whole template
//   POST   other/template/prt/top     {id} → the template sorts first among its own
//   DELETE other/template/prt/list    {id}
//   POST   other/template/prt/list    a new template (its "id" null) → its id
//   PUT    other/template/prt/list    an edited template (its "id")
//   GET    other/template/prt/field   the field catalogue of the editor
namespace print_template_route {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::textOf;

const char *kData = "other/print_templates.json";

// Fills the store while it is still null and returns it untouched afterwards, so edits last.
// Deleting the last template leaves an empty array, which is not null and isn't filled again.
Json &templates(SandboxWorld &world) {
    if (world.printTemplates.is_null()) {
        const Json &all = sandboxData(QString::fromLatin1(kData));
        const char *trade = world.firm() == SandboxWorld::Firm::food          ? "food"
                          : world.firm() == SandboxWorld::Firm::electronics ? "electronics"
                                                                             : "garment";
        world.printTemplates = all.at(trade);
        // The receipt's picture row shows the firm's own logo; a firm without one gets no picture row.
        const Json &logo = sandboxData(QStringLiteral("other/firm_logo.json"));
        const QString logoName = QString::fromStdString(logo.value("name", std::string()));
        // The closing slash matters: firm 7 looks for "firm/7/", which "firm/70/" doesn't match.
        const bool hasLogo = logoName.startsWith(QStringLiteral("firm/%1/").arg(world.firmId));
        for (Json &t : world.printTemplates) {
            t["firm_id"] = world.firmId;
            Json rows = Json::array();
            for (Json &row : t["row"]) {
                if (row.value("row_type", std::string()) == "image") {
                    if (!hasLogo)
                        continue;
                    row["row_image"] = logoName.toStdString();
                }
                // The number of rows kept so far is this row's index, so it must be read before
                // the push below. When a picture row is dropped, the rows after it close the gap.
                row["row_order"] = int(rows.size());
                for (Json &f : row["field"])
                    f["row_order"] = int(rows.size());
                rows.push_back(std::move(row));
            }
            // Replaces the old array, whose kept rows were moved out and are empty by now.
            t["row"] = std::move(rows);
        }
    }
    return world.printTemplates;
}

// "1,4" gives "1" and "4". Empty parts are skipped so that an empty text gives an empty list,
// which serves() reads as all types.
QStringList typesOf(const Json &t) { return textOf(t, "bill_type_id").split(u',', Qt::SkipEmptyParts); }

// A template serves every bill type when it names none.
bool serves(const Json &t, const QString &typeId) {
    // Compares whole entries, so a template for type 14 isn't offered for type 1 or 4.
    const QStringList types = typesOf(t);
    return types.isEmpty() || types.contains(typeId);
}

// Copies only the keys the template has; a missing one is left out of the row rather than
// defaulted.
Json listRow(const Json &t) {
    Json row = Json::object();
    for (const char *key : {"id", "name", "bill_type_id", "page_type", "page_width", "page_div", "print_type", "sort_id", "comment"})
        if (t.contains(key))
            row[key] = t[key];
    return row;
}

// The pointer leads into the world's array, so an edit through it is stored at once. Adding or
// erasing a template may invalidate it.
Json *find(SandboxWorld &world, int id) {
    for (Json &t : templates(world))
        if (intOf(t, "id") == id)
            return &t;
    return nullptr;
}

SandboxReply list(SandboxWorld &world, const SandboxRequest &r) {
    const QString typeId = r.queryValue(QStringLiteral("bill_type_id"));
    if (typeId.isEmpty())
        return SandboxReply::refusal(QStringLiteral("缺少单据类型"));
    // Sorting pointers leaves the stored array in its own order and avoids copying whole templates
    // with their rows.
    std::vector<const Json *> rows;
    for (const Json &t : templates(world))
        if (serves(t, typeId))
            rows.push_back(&t);
    // Stable, so templates with equal sort_id keep their stored order.
    std::stable_sort(rows.begin(), rows.end(), [](const Json *a, const Json *b) { return intOf(*a, "sort_id") < intOf(*b, "sort_id"); });
    Json out = Json::array();
    for (const Json *t : rows)
        out.push_back(listRow(*t));
    return SandboxReply::ok(out);
}

SandboxReply detail(SandboxWorld &world, const SandboxRequest &r) {
    const Json *t = find(world, r.queryValue(QStringLiteral("template_id")).toInt());
    if (!t)
        return SandboxReply::refusal(QStringLiteral("打印模板不存在"));
    return SandboxReply::ok(*t);
}

// Moves a template to the front by giving it a sort_id below all others, without renumbering them.
SandboxReply top(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    Json *t = body.is_object() ? find(world, intOf(body, "id")) : nullptr;
    if (!t)
        return SandboxReply::refusal(QStringLiteral("打印模板不存在"));
    // Starting from 0 makes the first result at most -1. With sort ids 1, 2 and 3 the template
    // gets -1, and the next one put on top gets -2.
    int least = 0;
    for (const Json &o : templates(world))
        least = std::min(least, intOf(o, "sort_id"));
    (*t)["sort_id"] = least - 1;
    return SandboxReply::ok();
}

SandboxReply remove(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    // A body that is no object is looked up as id 0, so it ends in the same refusal as an unknown
    // template.
    const int id = body.is_object() ? intOf(body, "id") : 0;
    if (!find(world, id))
        return SandboxReply::refusal(QStringLiteral("打印模板不存在"));
    Json &all = templates(world);
    for (auto it = all.begin(); it != all.end(); ++it)
        if (intOf(*it, "id") == id) {
            // Erasing invalidates the iterator, so the loop has to stop here.
            all.erase(it);
            break;
        }
    return SandboxReply::ok();
}

// The rows and fields as the service keeps them: every required key present.
Json stored(const Json &body, int id, int firmId) {
    // Starts from a copy of the body, so keys not handled below are kept as sent. The id and firm
    // are then overwritten, whatever the body said.
    Json t = body;
    t["id"] = id;
    t["firm_id"] = firmId;
    t["comment"] = body.value("comment", Json(""));
    Json rows = Json::array();
    int rowOrder = 0;
    // Entries that are no objects are dropped, and the order counter moves only for kept rows, so
    // the numbering has no gaps. The fields below follow the same rule with col_order.
    for (Json row : body.value("row", Json::array())) {
        if (!row.is_object())
            continue;
        row["template_id"] = id;
        row["firm_id"] = firmId;
        row["row_order"] = rowOrder++;
        // A height that is missing or no number becomes 0, so readers can count on a number.
        if (!row.contains("first_row_height") || !row["first_row_height"].is_number())
            row["first_row_height"] = 0;
        Json fields = Json::array();
        int col = 0;
        for (Json f : row.value("field", Json::array())) {
            if (!f.is_object())
                continue;
            f["template_id"] = id;
            f["col_order"] = col++;
            if (!f.contains("value") || !f["value"].is_string())
                f["value"] = "";
            fields.push_back(std::move(f));
        }
        row["field"] = std::move(fields);
        rows.push_back(std::move(row));
    }
    t["row"] = std::move(rows);
    return t;
}

// Serves both adding and replacing. The name check comes first for both, and a name of only spaces
// counts as empty.
SandboxReply save(SandboxWorld &world, const SandboxRequest &r, bool isNew) {
    const Json body = r.jsonBody();
    if (!body.is_object() || textOf(body, "name").trimmed().isEmpty())
        return SandboxReply::refusal(QStringLiteral("模板名称不能为空"));
    Json &all = templates(world);
    if (isNew) {
        // An id of null is accepted the same as no id; any other value is refused, so a new
        // template can't claim an existing id.
        if (body.contains("id") && !body["id"].is_null())
            return SandboxReply::refusal(QStringLiteral("新模板不能带有id"));
        // The new template gets the highest id and sort_id plus one, which puts it last: ids 1, 2
        // and 5 give 6. After the highest is deleted, its number is given out again.
        int topId = 0, topSort = 0;
        for (const Json &t : all) {
            topId = std::max(topId, intOf(t, "id"));
            topSort = std::max(topSort, intOf(t, "sort_id"));
        }
        Json t = stored(body, topId + 1, world.firmId);
        t["sort_id"] = topSort + 1;
        all.push_back(std::move(t));
        return SandboxReply::ok(topId + 1);
    }
    Json *old = find(world, intOf(body, "id"));
    if (!old)
        return SandboxReply::refusal(QStringLiteral("打印模板不存在"));
    Json t = stored(body, intOf(body, "id"), world.firmId);
    // The place in the list is taken from the stored template, so an edit can't move it. It has to
    // be read before the template is overwritten.
    t["sort_id"] = (*old)["sort_id"];
    *old = std::move(t);
    return SandboxReply::ok(intOf(body, "id"));
}

} // namespace
} // namespace print_template_route

void register_print_template(SandboxServer &server) {
    using namespace print_template_route;
    SandboxWorld *world = &SandboxWorld::of(server);
    const QString list = QStringLiteral("other/template/prt/list");
    // The local text named list hides the handler of the same name, hence the qualified call.
    server.route(QStringLiteral("GET"), list, [world](const SandboxRequest &r) { return print_template_route::list(*world, r); });
    server.route(QStringLiteral("POST"), list, [world](const SandboxRequest &r) { return save(*world, r, true); });
    server.route(QStringLiteral("PUT"), list, [world](const SandboxRequest &r) { return save(*world, r, false); });
    server.route(QStringLiteral("DELETE"), list, [world](const SandboxRequest &r) { return remove(*world, r); });
    server.route(QStringLiteral("GET"), QStringLiteral("other/template/prt/detail"),
                 [world](const SandboxRequest &r) { return detail(*world, r); });
    server.route(QStringLiteral("POST"), QStringLiteral("other/template/prt/top"),
                 [world](const SandboxRequest &r) { return top(*world, r); });
    // The catalogue is the same for every firm and is read straight from the data, so this handler
    // needs no world.
    server.route(QStringLiteral("GET"), QStringLiteral("other/template/prt/field"), [](const SandboxRequest &) {
        return SandboxReply::ok(sandboxData(QString::fromLatin1(kData)).at("fields"));
    });
}
