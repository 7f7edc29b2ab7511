/*
 * Holds a customer's record in the form it is edited in and carries it both ways. copyCustomerInfo
 * fills the fields from a record and then awaits four further requests; saveCustomerInfo checks
 * the fields, uploads a new picture, posts what saveBody builds and returns the saved record. The
 * loading_ flag links the two: it is up while those requests run, and a save is turned away until
 * it drops. The discount is kept ten times its stored rate, so both directions must convert it.
 */
#include "model/cust_info_model.h"

#include "model/cust_address_model.h"
#include "model/cust_label_model.h"
#include "model/tp_model.h"
#include "network/dio_utils.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/tencent_cos.h"
#include "util/toast.h"
#include "util/ui_service.h"

#include <cmath>

namespace cust_info_model {

using Json = nlohmann::ordered_json;

ImgData emptyPicture() { return ImgData{.source = ImgSource::file}; }

// An absent value becomes a JSON null, so its key still appears in the body.
Json optJson(const std::optional<int> &v) { return v ? Json(*v) : Json(); }

} // namespace cust_info_model

// A fresh model starts at the firm's default price level; copyCustomerInfo replaces it with the
// record's own.
CustInfoModel::CustInfoModel() : img(cust_info_model::emptyPicture()), priceLevel(Firm::defaultPriceLevel) {}

// Uses the list endpoint to get one record: filtered by id, first page, page size one. A failed
// call and an empty list both give none.
QCoro::Task<std::optional<CustomerData>> CustInfoModel::loadCustomerInfo(int id) {
    std::optional<CustomerData> result;
    QueryParams query;
    query.set(QStringLiteral("id"), id);
    query.set(QStringLiteral("page"), 1);
    query.set(QStringLiteral("page_size"), 1);
    RequestArgs<CustomerEntity> args{
        .url = QStringLiteral("base/customer/list"),
        .getParam = std::move(query),
        .onSuccess =
            [&result](std::optional<CustomerEntity> reply, int) {
                if (reply && reply->data && !reply->data->isEmpty())
                    result = reply->data->first();
            },
    };
    co_await DioUtils::instance().requestNetwork<CustomerEntity>(std::move(args));
    co_return result;
}

QCoro::Task<> CustInfoModel::copyCustomerInfo(std::optional<CustomerData> data) {
    if (!data)
        co_return;
    nameCtrl = data->name.value_or(QString());
    telCtrl = data->tel.value_or(QString());
    commentCtrl = data->comment.value_or(QString());
    debtCtrl = roundToTotal(data->iniDebt);
    // A stored rate of 0.8 becomes 8 in the field. A missing rate and a rate of 1 both leave the
    // field empty, which saveBody turns back into 1.0.
    discountCtrl = !data->discount || *data->discount == 1 ? QString() : roundToPrice(*data->discount * 10);
    birthday = data->birthday.value_or(QString());
    const QString picture = data->img.value_or(QString());
    // The picture's name is filled as well as its path because saveBody sends the name; an
    // untouched picture therefore goes back under the name it came with.
    img = ImgData{.source = ImgSource::net, .path = picture, .name = picture};
    // A level the firm no longer lists keeps its id and name, so a save leaves it as it was.
    priceLevel.reset();
    for (const auto &level : Firm::priceLevelList)
        if (data->levelId && level.id.get() == *data->levelId)
            priceLevel = level;
    if (!priceLevel && data->levelId) {
        PriceLevelData kept;
        kept.firmId = 0;
        kept.id = *data->levelId;
        kept.name = data->levelName.value_or(QString());
        kept.sys = false;
        kept.type = QString();
        priceLevel = kept;
    }
    ownerName = data->ownerName.value_or(QString());
    ownerId = data->ownerId;
    // A record without a status counts as active.
    status = data->status.value_or(1) == 1;
    sys = data->sys;
    // The record's own labels and addresses count until the service's arrive.
    if (data->label) {
        labelList.clear();
        for (const auto &l : *data->label)
            labelList.append(CustomerLabelData{.id = l.id, .name = l.name});
    }
    if (data->addr) {
        addrList.clear();
        for (const auto &a : *data->addr)
            addrList.append(a);
    }
    // A record without an id has nothing to ask the service for, so the load ends here without
    // raising loading_.
    if (!data->id)
        co_return;
    const int id = *data->id;
    // Must be taken before the first wait. The model may be destroyed while a request is out, so
    // the watch is tested after each co_await and before any member is written.
    const auto alive = life_.watch();
    // The four requests below run one after the other, and the flag drops only after the last of
    // them has been stored.
    loading_ = true;
    auto total = co_await TpModel::loadAccountTotal(id);
    if (alive.expired())
        co_return;
    acntTotal = std::move(total);
    auto labels = co_await CustLabelModel::loadCustLabel(id);
    if (alive.expired())
        co_return;
    labelList = std::move(labels);
    auto addresses = co_await CustAddressModel::loadAddressList(id);
    if (alive.expired())
        co_return;
    addrList = std::move(addresses);
    auto owed = co_await CustLabelModel::getPoints(id);
    if (alive.expired())
        co_return;
    points = std::move(owed);
    loading_ = false;
}

// Has three outcomes: none when the call failed, "" when no other record has the phone, and
// otherwise the name of the one that does.
QCoro::Task<std::optional<QString>> CustInfoModel::checkDuplicate(std::optional<int> id) {
    std::optional<QString> result;
    QueryParams query;
    query.set(QStringLiteral("id"), id ? QueryValue(*id) : QueryValue(std::nullopt));
    query.set(QStringLiteral("tel"), telCtrl.trimmed());
    RequestArgs<> args{
        .url = QStringLiteral("base/tp/duplicate_check"),
        .getParam = std::move(query),
        .onSuccess =
            [&result](std::optional<nlohmann::ordered_json> reply, int) {
                // Set before the reply is examined, so a successful reply without a text in data
                // means no duplicate and is not taken for a failure.
                result = QString();
                if (!reply || !reply->is_object())
                    return;
                const auto data = reply->find("data");
                if (data != reply->end() && data->is_string())
                    result = QString::fromStdString(data->get<std::string>());
            },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    co_return result;
}

nlohmann::ordered_json CustInfoModel::saveBody(std::optional<int> id) const {
    using cust_info_model::Json;
    Json body;
    body["id"] = cust_info_model::optJson(id);
    body["name"] = nameCtrl.trimmed().toStdString();
    body["tel"] = telCtrl.trimmed().toStdString();
    // The debt goes out as the text typed, with no conversion to a number here; only an empty
    // field becomes the number 0.
    body["ini_debt"] = debtCtrl.isEmpty() ? Json(0) : Json(debtCtrl.toStdString());
    // Undoes the scaling of copyCustomerInfo: "8.5" is sent as 0.85, and an empty field as 1.0,
    // meaning no discount.
    body["discount"] = discountCtrl.isEmpty() ? 1.0 : strToDouble(discountCtrl) / 10;
    body["level_id"] = priceLevel ? Json(priceLevel->id.get()) : Json();
    body["comment"] = commentCtrl.trimmed().toStdString();
    body["birthday"] = birthday.toStdString();
    body["status"] = status ? 1 : 0;
    body["owner_id"] = cust_info_model::optJson(ownerId);
    body["img"] = img.name.toStdString();
    Json labels = Json::array();
    // Labels are sent by id alone, whereas the addresses below are sent as whole objects.
    for (const auto &l : labelList)
        labels.push_back(cust_info_model::optJson(l.id));
    body["label_list"] = labels;
    Json addresses = Json::array();
    for (const auto &a : addrList)
        addresses.push_back(a.toJson());
    body["addr_list"] = addresses;
    return body;
}

QCoro::Task<std::optional<CustomerData>> CustInfoModel::saveCustomerInfo(std::optional<int> id) {
    if (loading_) {
        Toast::show(QStringLiteral("客户资料还在加载，请稍后保存"));
        co_return std::nullopt;
    }
    // A blank phone cannot clash, so it skips the check and the question.
    if (!telCtrl.trimmed().isEmpty()) {
        const std::optional<QString> name = co_await checkDuplicate(id);
        // If the check itself failed, the save stops instead of going on with a possible duplicate
        // unasked.
        if (!name)
            co_return std::nullopt;
        if (!name->isEmpty()) {
            const bool yes = co_await UiService::confirm(QStringLiteral("当前录入的客户电话与【") + *name
                                                         + QStringLiteral("】的电话重复，确认继续保存吗？"));
            if (!yes)
                co_return std::nullopt;
        }
    }
    // The limit holds for both signs: 999999999 passes, 1000000000 and -1000000000 do not.
    if (std::abs(strToDouble(debtCtrl)) > 999999999) {
        Toast::show(QStringLiteral("期初欠款 金额过大，无法保存！"));
        co_return std::nullopt;
    }
    // The new picture is stored before the record names it.
    const ImgData before = img;
    QStringList obsolete;
    CosUploadMap uploads;
    ImageUtils::getCosData(obsolete, img, QStringLiteral("customer"), uploads);
    if (!uploads.isEmpty()) {
        const bool stored = co_await TencentCos::instance().uploadList(uploads);
        if (!stored) {
            img = before;
            Toast::show(QStringLiteral("客户头像上传失败，客户未保存"));
            co_return std::nullopt;
        }
    }
    // saveBody reads img.name, so it has to run after getCosData has dealt with the picture.
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("base/customer/list"), .postParam = saveBody(id)};
    const auto reply = co_await DioUtils::instance().fetch<CustomerEntity>(std::move(args));
    const auto records = reply.payload();
    std::optional<CustomerData> result;
    if (records && !records->isEmpty())
        result = records->first();
    // No record names the pictures just uploaded, so they are removed again. The obsolete ones
    // stay, because the stored record may still refer to them.
    if (!reply.ok()) {
        if (!uploads.isEmpty())
            TencentCos::instance().remove(uploads.names());
        img = before;
        co_return std::nullopt;
    }
    // A save answered without its record still saved: the caller gets what was sent.
    if (!result) {
        CustomerData sent;
        sent.id = id;
        sent.name = nameCtrl.trimmed();
        sent.tel = telCtrl.trimmed();
        sent.iniDebt = strToDouble(debtCtrl);
        sent.discount = discountCtrl.isEmpty() ? 1.0 : strToDouble(discountCtrl) / 10;
        sent.levelId = priceLevel ? std::optional<int>(priceLevel->id.get()) : std::nullopt;
        sent.comment = commentCtrl.trimmed();
        sent.birthday = birthday;
        sent.status = status ? 1 : 0;
        sent.ownerId = ownerId;
        sent.img = img.name;
        sent.type = 1;
        result = sent;
    }
    // The body carries only the ids of the level and the owner, so their names are filled in from
    // the fields, whichever way the result was obtained.
    result->levelName = priceLevel ? priceLevel->name.get() : QString();
    result->ownerName = ownerName;
    // Old pictures go last, once the save has succeeded and the record no longer needs them.
    if (!obsolete.isEmpty())
        TencentCos::instance().remove(obsolete);
    co_return result;
}
