/*
 * Creates goods and business partners from spreadsheet rows sent in a form upload. A request goes
 * from its multipart body to a parsed sheet, then to a check that the right template was used, and
 * then through a row loop that either creates a record or collects the row with a reason. A
 * failure before the loop ends the request with a refusal and creates nothing, while a bad row
 * inside the loop leaves the rows imported before it in place. Goods and partners have separate
 * importers, which share the upload reading, the header search and the building of the reply.
 * State lives in the world, goods and partner stores reached through the server, so each importer
 * keeps only its own counters and refused list.
 */
#include "sandbox_goods.h"
#include "clock/clock.h"
#include "sandbox_partners.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"
#include "sandbox_xlsx.h"

#include <QFile>
#include <variant>
#include <QTemporaryDir>
#include <xlsxwriter.h>

// The imports of the Excel templates. Each takes a multipart upload with one
// part "file", reads it with the sandbox's own workbook reader, imports the
// rows it accepts into the world and answers the refused count as "retCode",
// a summary as "msg" and the refused rows with their reasons as a Base64 .xlsx.
//   POST other/upload/goods_excel     owner_id; the goods template (header row
//                                     starting "编号", trade marker row "行业")
//   POST other/upload/customer_excel  the customer template (header "名称(必填)")
//   POST other/upload/supplier_excel  the supplier template
// Goods whose code and name both exist already are skipped as refused rows.
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::textOf;

// The bytes of the multipart part of this name; none when there is none.
std::optional<QByteArray> multipartFile(const SandboxRequest &r, const QByteArray &field) {
    const QString type = r.headers.value(QStringLiteral("content-type"));
    const qsizetype at = type.indexOf(QLatin1String("boundary="));
    if (!type.startsWith(QLatin1String("multipart/form-data")) || at < 0)
        return std::nullopt;
    // Cuts off parameters that follow the boundary, then surrounding quotes: boundary="ab";
    // charset=x gives ab. The size test keeps a lone quote, which both starts and ends with a
    // quote, from being stripped.
    QByteArray boundary = type.mid(at + 9).section(QLatin1Char(';'), 0, 0).trimmed().toLatin1();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    // With an empty boundary the delimiter would be just two dashes and match inside ordinary
    // content.
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    const QByteArray &body = r.body;
    qsizetype pos = body.indexOf(delimiter);
    // At the top of each round pos stands on a delimiter, and each round handles one part. The
    // loop returns nothing as soon as a part has no end of headers or no following delimiter, so a
    // truncated upload is never taken as a whole file.
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return std::nullopt; // the closing delimiter
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            return std::nullopt;
        const QByteArray head = body.mid(pos, headEnd - pos);
        // The line break before the next delimiter belongs to the delimiter, so searching for both
        // together keeps those two bytes out of the content.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            return std::nullopt;
        if (head.contains("name=\"" + field + "\""))
            return body.mid(headEnd + 4, next - headEnd - 4);
        // Skips only the line break, which puts pos on the delimiter again as the loop expects.
        pos = next + 2;
    }
    return std::nullopt;
}

// The refused rows under the header with a reason column, as .xlsx bytes.
QByteArray refusedWorkbook(const QStringList &header, const QList<QPair<QStringList, QString>> &rows) {
    // The directory and its file are deleted when the function returns, so the bytes must be read
    // into memory before then.
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("refused.xlsx")).toLocal8Bit();
    lxw_workbook *book = workbook_new(path.constData());
    if (!book)
        return {};
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    auto put = [sheet](lxw_row_t r, const QStringList &cells) {
        for (int c = 0; c < cells.size(); ++c)
            worksheet_write_string(sheet, r, lxw_col_t(c), cells[c].toUtf8().constData(), nullptr);
    };
    put(0, QStringList(header) << QStringLiteral("失败原因"));
    // Row 0 holds the header, so refused row i goes to i + 1. Short rows are padded to the
    // header's width first, so that the reason lands under its own column: 3 cells under an
    // 8-column header get 5 blanks, and the reason goes to index 8.
    for (int i = 0; i < rows.size(); ++i) {
        QStringList cells = rows[i].first;
        while (cells.size() < header.size())
            cells.append(QString());
        put(lxw_row_t(i + 1), cells << rows[i].second);
    }
    // Closing is what writes the file to disk, so it has to come before the read below. A failed
    // close gives empty bytes.
    if (workbook_close(book) != LXW_NO_ERROR)
        return {};
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the reply for both importers. With 3 rows imported and 1 refused, retCode is 1 and msg
// names 3; retCode 0 means no row was refused, and then "data" is left out altogether.
SandboxReply outcome(int imported, const QString &what, const QStringList &header,
                     const QList<QPair<QStringList, QString>> &refused) {
    Json reply{{"retCode", int(refused.size())}, {"msg", QStringLiteral("成功导入%1个%2").arg(imported).arg(what).toStdString()}};
    if (!refused.isEmpty())
        reply["data"] = refusedWorkbook(header, refused).toBase64().toStdString();
    return SandboxReply::json(reply);
}

// The row (from 1) whose first cell is `title`; 0 when none is.
int headerRow(const XlsxSheet &sheet, const QString &title) {
    // Looks at no more than the first 50 rows and wants an exact match, spaces included. Rows
    // count from 1, which leaves 0 free to mean not found.
    for (int n = 1; n <= qMin(sheet.rowCount, 50); ++n)
        if (sheet.text(QStringLiteral("A%1").arg(n)) == title)
            return n;
    return 0;
}

// The uploaded workbook read by the sandbox's reader, or the refusal.
std::variant<XlsxSheet, SandboxReply> uploadedSheet(const SandboxRequest &r) {
    // Callers must test for the reply alternative before they take the sheet out of the variant.
    const auto file = multipartFile(r, "file");
    if (!file)
        return SandboxReply::refusal(QStringLiteral("没有上传文件"));
    XlsxSheet sheet = XlsxSheet::readBytes(*file);
    if (!sheet.ok)
        return SandboxReply::refusal(QStringLiteral("excel文件解析失败"));
    return sheet;
}

// True also for a row with no cells, since all_of holds on an empty range.
bool blank(const QStringList &row) {
    return std::all_of(row.begin(), row.end(), [](const QString &c) { return c.trimmed().isEmpty(); });
}

SandboxReply importGoods(SandboxServer &server, const SandboxRequest &r) {
    // toInt gives 0 for a missing or non-numeric value, so those are refused together with zero
    // and negative ids.
    if (r.queryValue(QStringLiteral("owner_id")).toInt() <= 0)
        return SandboxReply::refusal(QStringLiteral("参数错误：owner_id"));
    auto read = uploadedSheet(r);
    if (auto *refused = std::get_if<SandboxReply>(&read))
        return *refused;
    const XlsxSheet &sheet = std::get<XlsxSheet>(read);
    const int head = headerRow(sheet, QStringLiteral("编号"));
    // The marker row sits two rows above the header, so a header in row 5 is checked against A3
    // and B3. A header above row 3 leaves no room for it and is refused, as is the 0 that means no
    // header was found.
    const QString marker = sheet.text(QStringLiteral("B%1").arg(head - 2));
    if (head < 3 || sheet.text(QStringLiteral("A%1").arg(head - 2)) != QStringLiteral("行业")
        || !marker.contains(QLatin1Char('-')))
        return SandboxReply::refusal(QStringLiteral("不是货品导入模板，请重新下载模板"));
    const QStringList header = sheet.row(head);
    SandboxWorld &world = SandboxWorld::of(server);
    SandboxGoods &goods = SandboxGoods::of(server);
    // A missing column gives -1, and value() on a string list returns an empty string for an index
    // out of range, so short rows read as blank cells.
    const int stockCol = int(header.indexOf(QStringLiteral("库存数")));
    const int unitCol = int(header.indexOf(QStringLiteral("基本单位")));
    const int barcodeCol = int(header.indexOf(QStringLiteral("条码")));
    QList<QPair<QStringList, QString>> refused;
    int imported = 0;
    for (int n = head + 1; n <= sheet.rowCount; ++n) {
        const QStringList row = sheet.row(n);
        const QString code = row.value(0).trimmed(), name = row.value(1).trimmed();
        // This test must come before the next one, which would otherwise refuse the extra spec
        // rows for having neither code nor name.
        if (blank(row) || (code.isEmpty() && name.isEmpty() && !row.value(unitCol + 1).isEmpty()))
            continue; // an empty row, or another spec of the goods above
        if (code.isEmpty() && name.isEmpty()) {
            refused.append({row, QStringLiteral("编号和名称不能都为空")});
            continue;
        }
        // With A1/Pen in the store, a row A1/Pen is known, A1/Cup has its code taken, and A2/Pen
        // passes. A blank code never counts as taken. Known rows also have their code taken when
        // it isn't blank, so known is tested first to give the more exact reason.
        bool known = false, codeTaken = false;
        for (const auto &g : goods.all()) {
            known = known || (textOf(g, "code") == code && textOf(g, "name") == name);
            codeTaken = codeTaken || (!code.isEmpty() && textOf(g, "code") == code);
        }
        if (known) {
            refused.append({row, QStringLiteral("系统中已存在同名的（编号+名称）货品，跳过")});
            continue;
        }
        if (codeTaken) {
            refused.append({row, QStringLiteral("编号已被其他货品使用")});
            continue;
        }
        // Stays true when the column is absent or the cell is blank; only a filled cell that
        // doesn't parse is refused.
        bool numeric = true;
        if (stockCol >= 0 && !row.value(stockCol).trimmed().isEmpty())
            row.value(stockCol).toDouble(&numeric);
        if (!numeric) {
            refused.append({row, QStringLiteral("库存数不是数字")});
            continue;
        }
        const QString unitName = row.value(unitCol).trimmed();
        // An unmatched unit name falls back to the first unit, or to an empty object when the
        // world has none. The loop doesn't stop at a match, so the last unit of that name wins.
        Json unit = world.units.empty() ? Json::object() : world.units[0];
        for (const auto &u : world.units)
            if (textOf(u, "name") == unitName)
                unit = u;
        const int specId = intOf(unit, "default_spec_id");
        Json levels = Json::object();
        // Columns right of the stock column count as prices when their title equals a price
        // level's name; other titles and empty cells are passed over. Keys are ids as text: 9.5
        // under level 2, for a unit with default spec 4, is stored as "4" holding "2": 9.5.
        for (int c = stockCol + 1; stockCol >= 0 && c < header.size(); ++c)
            for (const auto &level : world.priceLevels)
                if (textOf(level, "name") == header[c] && !row.value(c).isEmpty())
                    levels[std::to_string(intOf(level, "id"))] = row.value(c).toDouble();
        // Asked for only after the row has passed the checks, so a refused row takes no id.
        const int id = goods.newId();
        goods.addCreated(Json{{"id", id},
                              {"code", code.toStdString()},
                              {"name", name.toStdString()},
                              {"barcode", row.value(barcodeCol).trimmed().toStdString()},
                              {"unit_id", intOf(unit, "id")},
                              {"price_list", Json{{std::to_string(specId), levels}}}});
        ++imported;
    }
    return outcome(imported, QStringLiteral("货品"), header, refused);
}

// Serves both partner templates; the flag selects the debt title, the type number, the comment
// column and the message texts.
SandboxReply importPartners(SandboxServer &server, const SandboxRequest &r, bool customers) {
    auto read = uploadedSheet(r);
    if (auto *refused = std::get_if<SandboxReply>(&read))
        return *refused;
    const XlsxSheet &sheet = std::get<XlsxSheet>(read);
    const int head = headerRow(sheet, QStringLiteral("名称(必填)"));
    const QStringList header = head ? sheet.row(head) : QStringList();
    const QString debtTitle = customers ? QStringLiteral("期初欠款") : QStringLiteral("期初应付");
    // Both templates share the same first header cell, so the third one tells them apart. This
    // stops a supplier sheet from being imported as customers, or the reverse.
    if (!head || header.value(2) != debtTitle)
        return SandboxReply::refusal(customers ? QStringLiteral("不是客户导入模板，请重新下载模板")
                                               : QStringLiteral("不是供应商导入模板，请重新下载模板"));
    SandboxPartners &partners = SandboxPartners::of(server);
    const int type = customers ? 1 : 2;
    QList<QPair<QStringList, QString>> refused;
    int imported = 0;
    for (int n = head + 1; n <= sheet.rowCount; ++n) {
        const QStringList row = sheet.row(n);
        if (blank(row))
            continue;
        const QString name = row.value(0).trimmed();
        if (name.isEmpty()) {
            refused.append({row, QStringLiteral("名称不能为空")});
            continue;
        }
        // Names need to be unique only within one type, so a customer and a supplier may share a
        // name.
        const bool taken = std::any_of(partners.all().begin(), partners.all().end(), [&](const Json &p) {
            return intOf(p, "type") == type && textOf(p, "name") == name;
        });
        if (taken) {
            refused.append({row, QStringLiteral("已存在同名的往来单位")});
            continue;
        }
        bool numeric = true;
        // A blank debt counts as 0 and leaves numeric true. "12.5" gives 12.5, while "abc" clears
        // the flag and the row is refused.
        const double debt = row.value(2).trimmed().isEmpty() ? 0 : row.value(2).toDouble(&numeric);
        if (!numeric) {
            refused.append({row, debtTitle + QStringLiteral("不是数字")});
            continue;
        }
        const int id = partners.newPartnerId();
        // The comment is in the eighth column for customers and the fourth for suppliers. The
        // opening debt goes in twice, as a field of the record and as the second argument.
        partners.add(Json{{"comment", row.value(customers ? 7 : 3).toStdString()},
                          {"create_time", Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()},
                          {"debt", debt},
                          {"discount", 1.0},
                          {"id", id},
                          {"img", ""},
                          {"level_id", 0},
                          {"name", name.toStdString()},
                          {"owner_id", 0},
                          {"status", 1},
                          {"sys", false},
                          {"tel", row.value(1).trimmed().toStdString()},
                          {"type", type}},
                     debt);
        ++imported;
    }
    return outcome(imported, customers ? QStringLiteral("客户") : QStringLiteral("供应商"), header, refused);
}

} // namespace

void register_excel_upload(SandboxServer &server) {
    // The handlers keep this raw pointer, so the server must outlive its routes.
    SandboxServer *s = &server;
    server.route(QStringLiteral("POST"), QStringLiteral("other/upload/goods_excel"),
                 [s](const SandboxRequest &r) { return importGoods(*s, r); });
    server.route(QStringLiteral("POST"), QStringLiteral("other/upload/customer_excel"),
                 [s](const SandboxRequest &r) { return importPartners(*s, r, true); });
    server.route(QStringLiteral("POST"), QStringLiteral("other/upload/supplier_excel"),
                 [s](const SandboxRequest &r) { return importPartners(*s, r, false); });
}
