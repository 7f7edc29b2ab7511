/*
 * Exchanges print templates with the server: lists, loads, pins, deletes and saves them, and loads
 * the fields they can use. Each method is a coroutine that awaits one fetch; the loading ones turn
 * a missing result into an empty list or nullopt. Saving gathers the rows from the editors' list,
 * gives new pictures their object names, sends the template, and only after success starts the
 * upload of the pictures. A failed save returns a negative number and leaves its text in
 * saveFailure.
 */
#include "model/print/print_model.h"

#include "network/dio_utils.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/safe_name.h"
#include "util/toast.h"

#include <QFileInfo>

using Json = nlohmann::ordered_json;

namespace print_store {
// Listing, saving and deleting share this address; the HTTP method tells them apart.
const QString kList = QStringLiteral("other/template/prt/list");
const QString kDetail = QStringLiteral("other/template/prt/detail");
const QString kTop = QStringLiteral("other/template/prt/top");
const QString kField = QStringLiteral("other/template/prt/field");

// A "row_image" that is a local file rather than a stored picture.
bool isLocalPicture(const QString &path) {
    // A picture counts as stored by its prefix alone: "template/12/logo.png" is stored, while
    // "/tmp/logo.png" is local. An empty path is neither.
    return !path.isEmpty() && !path.startsWith(QStringLiteral("template/"))
        && !path.startsWith(QStringLiteral("sys/template/"));
}
} // namespace print_store

QCoro::Task<QList<TemplateListData>> PrintModel::loadTemplateList(int billTypeId) {
    FetchArgs call{.url = print_store::kList, .getParam = QueryParams{{QStringLiteral("bill_type_id"), billTypeId}}};
    const auto reply = co_await DioUtils::instance().fetch<TemplateListEntity>(std::move(call));
    co_return reply.payload().value_or(QList<TemplateListData>());
}

QCoro::Task<std::optional<PrtTemplateData>> PrintModel::loadTemplateDetail(qint64 templateId) {
    FetchArgs call{.url = print_store::kDetail, .getParam = QueryParams{{QStringLiteral("template_id"), templateId}}};
    const auto reply = co_await DioUtils::instance().fetch<PrtTemplateEntity>(std::move(call));
    // A failed request and a reply without data both come back as nullopt, so the caller cannot
    // tell them apart.
    if (!reply.ok() || !reply.data)
        co_return std::nullopt;
    co_return reply.data->data.get();
}

QCoro::Task<bool> PrintModel::topTemplate(qint64 templateId) {
    FetchArgs call{.method = Method::POST, .url = print_store::kTop, .postParam = Json{{"id", templateId}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(call));
    co_return reply.ok();
}

QCoro::Task<bool> PrintModel::deleteTemplate(qint64 templateId) {
    FetchArgs call{.method = Method::DELETE, .url = print_store::kList, .postParam = Json{{"id", templateId}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(call));
    co_return reply.ok();
}

QCoro::Task<QList<PrtFieldData>> PrintModel::loadFieldList() {
    FetchArgs call{.url = print_store::kField};
    const auto reply = co_await DioUtils::instance().fetch<PrtFieldEntity>(std::move(call));
    co_return reply.payload().value_or(QList<PrtFieldData>());
}

// Returns the reply's code on success and -1 or lower on failure. The parameters are taken by
// value because a coroutine goes on after its caller's arguments may be gone.
QCoro::Task<int> PrintModel::saveTemplate(QString name, QList<int> billTypeIds) {
    const QString firm = QString::number(Firm::data.firmId.value_or(0));
    struct Noted {
        PrintTemplateRowPtr row;
        QString objectName;
    };
    QList<Noted> named;
    QList<ImgData> uploads;
    Json rows = Json::array();
    for (const PrintRowPtr &line : templateRowList) {
        PrtTemplateDataRow record = line->templateRow->toRecord();
        const QString image = record.rowImage.value_or(QString());
        // A composed picture is a local file until it is uploaded; picture bytes only while changed.
        if (!line->imageName.isEmpty()
            && (print_store::isLocalPicture(image) || (line->changed && !line->imageBytes.isEmpty()))) {
            const QString object = QStringLiteral("template/") + firm + QLatin1Char('/')
                                 + safeFileName(line->imageName, QStringLiteral("picture"));
            // The picture comes from its file when the row names a local one. Otherwise the path
            // stays empty and the bytes held by the line are uploaded instead.
            ImgData img{.source = ImgSource::file, .path = print_store::isLocalPicture(image) ? image : QString(),
                        .name = object};
            if (img.path.isEmpty()) {
                img.source = ImgSource::bytes;
                img.bytes = line->imageBytes;
            }
            uploads.append(img);
            named.append({line->templateRow, object});
            // Sent under its object name; the row itself takes it after the save.
            record.rowImage = object;
        }
        rows.push_back(record.toJson());
    }
    // The bill types travel as one comma-separated text: 3 and 7 become "3,7".
    QStringList ids;
    for (int id : billTypeIds)
        ids.append(QString::number(id));

    PrtTemplateData &t = printTemplate.data;
    t.name = name;
    t.billTypeId = ids.join(u',');
    Json body = Json::object();
    // An unset value is sent as JSON null instead of being left out, so the body has the same keys
    // for every template.
    body["id"] = t.id ? Json(*t.id) : Json();
    body["name"] = name.toStdString();
    body["page_width"] = t.pageWidth ? Json(*t.pageWidth) : Json();
    body["page_div"] = t.pageDiv ? Json(*t.pageDiv) : Json();
    body["print_type"] = t.printType ? Json(*t.printType) : Json();
    body["bill_type_id"] = t.billTypeId.toStdString();
    body["page_type"] = t.pageType ? Json(*t.pageType) : Json();
    body["comment"] = "";
    body["row"] = std::move(rows);

    QPointer<PrintModel> self(this);
    // A template that already has an id is updated with PUT, one without is created with POST.
    FetchArgs call{.method = t.id ? Method::PUT : Method::POST,
                   .url = print_store::kList,
                   .postParam = std::move(body),
                   .toastFailure = false};
    // Cleared before the request, so a text found here afterwards belongs to this save.
    saveFailure.clear();
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(call));
    if (!reply.ok()) {
        saveFailure = reply.failureText();
        // Keeps the result negative whatever the code is: a failure code of 500 gives -1, while -7
        // stays -7.
        co_return reply.failure && reply.failure->code ? std::min(-1, *reply.failure->code) : -1;
    }
    // Reached only after success. When a save fails the rows still name their local files, so the
    // next attempt finds those pictures again and queues them for upload.
    for (const Noted &n : named)
        n.row->data.rowImage = n.objectName;
    if (!uploads.isEmpty()) {
        // The save does not wait for the pictures.
        auto up = [](QList<ImgData> list) -> QCoro::Task<> { co_await ImageUtils::upLoadFileList(std::move(list)); };
        up(std::move(uploads));
    }
    Toast::show(QStringLiteral("模板保存成功!"));
    co_return reply.code;
}
