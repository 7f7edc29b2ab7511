/*
 * Takes a bill from the user's save action to the service and brings the answer back into the
 * model. saveBill runs the steps in a fixed order: recompute the sums, refuse on the first failed
 * check, ask the user, build the body, upload new files, send, then record the result. Each step
 * that waits may outlive the bill, so the helpers hold a QPointer and stop once it is null. The
 * model's own state changes only in takeSavedBill, after the service accepted the bill, apart from
 * the sums refreshed at the start.
 */
#include "model/bill/bill_model.h"

#include "model/bill/bill_groups.h"
#include "model/bill/bill_math.h"
#include "network/dio_utils.h"
#include "util/date_utils.h"
#include "util/image_utils.h"
#include "util/num_util.h"
#include "util/tencent_cos.h"
#include "util/state_notify.h"
#include "util/toast.h"
#include "util/ui_service.h"

#include <QPointer>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxAttachments = 6;
// Both limits are inclusive: a quantity of exactly 9999999 still passes, since refusalOf compares
// with "greater than".
constexpr double kMaxQty = 9999999;
constexpr double kMaxAmount = 99999999;

// An unset value is sent as null, so its key is still in the body.
Json optional(const std::optional<int> &v) { return v ? Json(*v) : Json(); }
std::string text(const QString &s) { return s.toStdString(); }

// Replies are read leniently: a missing key or a value of another type, a fraction included, gives
// nothing instead of throwing.
std::optional<int> intOf(const Json &map, const char *key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_number_integer() ? std::optional<int>(it->get<int>()) : std::nullopt;
}
// A missing key, null or a non-text value reads as an empty string.
QString textOf(const Json &map, const char *key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The first check the bill fails, as its toast says it; "" when it passes all.
QString refusalOf(const BM &bm) {
    // Pictures the user took away are no longer the bill's.
    qsizetype attachments = 0;
    for (const ImgData &img : bm.attachList)
        attachments += img.isRemoved() ? 0 : 1;
    if (attachments > kMaxAttachments)
        return QStringLiteral("单据附件文件不能超过6个");
    if (bm.typeId == 7 && bm.warehouse.id == bm.warehouseEx().id)
        return QStringLiteral("调拨单出货和入货仓不能相同!");
    if (BillGroup::customerRequired.contains(bm.typeId) && !bm.tp.id)
        return QStringLiteral("必须选择客户");
    if (BillGroup::supplierRequired.contains(bm.typeId) && !bm.tp.id)
        return QStringLiteral("必须选择供应商");
    // Lines are checked in list order and the first failure ends the search, so the toast names
    // one line and one reason. A warehouse id of 0 counts as not chosen, just like an unset one.
    for (const auto &line : bm.cartGoodsList) {
        if (line->whseId.value_or(0) == 0)
            return line->name + QStringLiteral("必须选择仓库");
        if (bm.typeId == 7 && line->whseExId.value_or(0) == 0)
            return line->name + QStringLiteral("必须选择调入仓库");
        if (line->qty > kMaxQty)
            return line->name + QStringLiteral("数量输入过大，无法保存");
        if (line->cartTotal > kMaxAmount || line->total > kMaxAmount)
            return line->name + QStringLiteral("金额输入过大，无法保存");
    }
    return QString();
}

// The question is taken by value so that it lives in the coroutine's frame for as long as the
// dialog is open.
QCoro::Task<bool> ask(QString question) {
    auto asking = UiService::confirm(std::move(question));
    co_return co_await asking;
}

// The money lines and write-offs the bill sends.
struct SaveLines {
    Json subjects = Json::array();
    Json writeOffs = Json::array();
};

// Money lines with no amount or an amount of 0 are left out. A write-off row goes along when it
// has an amount or is ticked, so a ticked row with 0 is still sent. saveBill later judges by these
// filtered lists whether the bill has any content.
SaveLines saveLinesOf(const BM &bm) {
    SaveLines out;
    for (const SubjectModel *model : {&bm.cash, &bm.expenses})
        for (const auto &item : model->items)
            if (item->money.value_or(0) != 0)
                out.subjects.push_back(item->toJson());
    for (const auto &row : bm.writeOffBillList)
        if (row.writeMoney != 0 || row.select)
            out.writeOffs.push_back(Json{{"id", optional(row.id)}, {"money", row.writeMoney}});
    return out;
}

// The questions about money before anything else; whether the user goes on,
// and in `closingAsked` whether one of them stood for the closing question.
QCoro::Task<bool> askAboutMoney(QPointer<BM> bm, int newStatus, bool &closingAsked) {
    // The type is copied before the first wait. After each answer the pointer is tested again,
    // because the bill may have been closed while the dialog was open; a closed bill counts as a
    // "no".
    const int typeId = bm->typeId;
    const QString word = BillGroup::moneyWord(typeId);
    const int dTotal = BillDecimals::total();
    // A previous debt of 100 with a bill debt of -150 adds up to -50: more money is moved than is
    // owed, so the user is asked.
    if ((BillGroup::trade.contains(typeId) || BillGroup::isMoney(typeId)) && NumUtil::add(bm->foreDebt, bm->billDebt()) < 0) {
        auto asking = ask(word + QStringLiteral("金额大于欠款，确认继续吗？"));
        if (!co_await asking || !bm)
            co_return false;
    }
    // The write-offs are added up and compared with the cash sum only after both are rounded to
    // the decimals of amounts, so a remainder below those decimals raises no question. A bill
    // whose write-off grid is empty is not asked.
    if (BillGroup::isMoney(typeId) && !bm->writeOffBillList.isEmpty()) {
        BillMath::Sum written;
        for (const auto &row : bm->writeOffBillList)
            written += row.writeMoney;
        if (written.rounded(dTotal) != BillMath::round(bm->cash.sum, dTotal)) {
            auto asking = ask(word + QStringLiteral("金额不等于本次核销总额，确认继续吗？"));
            if (!co_await asking || !bm)
                co_return false;
        }
    }
    if (BillGroup::isSale(typeId)) {
        std::optional<QString> question;
        // At most one of these branches applies, and the order matters: a sale to be shipped with
        // money still open and no address is asked about the money only. Whichever branch is taken
        // sets closingAsked, which keeps askAboutLines from asking its closing question on top.
        if ((newStatus == 1 || newStatus == 2) && bm->billDebt() > 0 && bm->settle != 2) {
            question = QStringLiteral("本单没有") + word
                     + QStringLiteral("结清？确认继续吗？\n\n提示：如果本单有收款，可底部收款处添加现金、微信支付等信息");
            closingAsked = true;
        } else if (newStatus == 2 && !bm->custAddress.id) {
            question = QStringLiteral("没有选择客户地址？确认发货吗？");
            closingAsked = true;
        } else if (newStatus == 2 && bm->status == 1) {
            closingAsked = true; // shipping an ordered sale asks nothing more
        }
        if (question) {
            auto asking = ask(*question);
            if (!co_await asking || !bm)
                co_return false;
        }
    }
    co_return true;
}

// The questions about the goods lines, then the closing question of the action.
QCoro::Task<bool> askAboutLines(QPointer<BM> bm, bool closingAsked, std::optional<QString> acName) {
    const int typeId = bm->typeId;
    if (BillGroup::isGoods(typeId)) {
        // The questions are collected first and then put one after another; the first "no" ends
        // the save.
        QStringList questions;
        bool materials = false, products = false;
        // On type 11 the lines with expand set are the products coming in and the others the
        // materials going out. If one side is missing, its question is asked; with no lines at all
        // the general question above takes their place.
        for (const auto &line : bm->cartGoodsList)
            (line->expand ? products : materials) = true;
        if (bm->cartGoodsList.isEmpty()) {
            questions << QStringLiteral("没有选择货品, 确认下单吗？");
        } else if (typeId == 11) {
            if (!materials)
                questions << QStringLiteral("没有选择原料出库货品, 确认下单吗？");
            if (!products)
                questions << QStringLiteral("没有选择成品入库货品, 确认下单吗？");
        }
        for (const QString &q : questions) {
            auto asking = ask(q);
            if (!co_await asking || !bm)
                co_return false;
        }
    }
    // The closing question is only for a bill that already has an id, and only when the caller
    // gave a caption. A new bill goes on without it.
    if (!closingAsked && acName && bm->id > 0) {
        QString effects;
        if (BillGroup::isGoods(typeId))
            effects += QStringLiteral(" 将更改库存 ");
        if (BillGroup::cashLines.contains(typeId))
            effects += QStringLiteral(" 将产生往来账 ");
        // The effects are put after the caption, so the user reads what the action will change
        // before being asked to confirm it. A type that touches neither stock nor accounts gets
        // the bare question.
        if (!effects.isEmpty())
            effects = *acName + QStringLiteral("后") + effects;
        auto asking = ask(effects + QStringLiteral("确认") + *acName + QStringLiteral("吗？"));
        if (!co_await asking || !bm)
            co_return false;
    }
    co_return true;
}

// The request body of the bill with the status it is to have.
Json saveBodyOf(const BM &bm, int newStatus, SaveLines lines, const QStringList &attachNames) {
    Json body;
    body["id"] = bm.id;
    body["status"] = newStatus;
    body["date"] = text(timeToStr(bm.date));
    body["type_id"] = bm.typeId;
    body["tp_id"] = optional(bm.tp.id);
    body["whse_id"] = optional(bm.warehouse.id);
    body["whse_ex_id"] = optional(bm.warehouseEx().id);
    body["owner_id"] = optional(bm.owner.id);
    body["tp_addr_id"] = optional(bm.custAddress.id);
    body["delivery_name"] = text(bm.deliveryName);
    body["discount"] = bm.discount;
    body["round"] = bm.round;
    body["qty"] = bm.qty;
    body["total"] = bm.total;
    body["cart_total"] = bm.cartTotal;
    body["cash_money"] = bm.cash.sum;
    body["expenses_money"] = bm.expenses.sum;
    body["final_total"] = bm.finalTotal;
    body["courier_no"] = text(bm.courierNo);
    body["comment"] = text(bm.comment);
    // The summary reads the money lines, so it has to be built before they are moved into the body
    // below; afterwards lines.subjects would no longer hold them.
    body["summary"] = text(bm.buildBillSummary(bm.cartGoodsList, lines.subjects));
    Json goods = Json::array();
    for (const auto &line : bm.cartGoodsList)
        goods.push_back(line->toJson());
    body["goods"] = std::move(goods);
    body["subject"] = std::move(lines.subjects);
    Json names = Json::array();
    for (const QString &n : attachNames)
        names.push_back(text(n));
    body["attach_info"] = std::move(names);
    body["write_off_list"] = std::move(lines.writeOffs);
    body["shop_id"] = optional(bm.shopId);
    return body;
}

// New files go up before the bill names them, so that a saved bill never
// points at files the store does not have. False: the bill is not to be sent.
QCoro::Task<bool> uploadAttachments(QPointer<BM> bm, CosUploadMap uploads) {
    // With nothing to upload the save goes straight on to sending.
    if (uploads.isEmpty())
        co_return true;
    auto uploading = TencentCos::instance().uploadList(uploads);
    const bool stored = co_await uploading;
    if (stored && bm)
        co_return true;
    // saveBill opened the loading display and simply returns when this gives false, so it has to
    // be closed here, before the tips are shown.
    UiService::closeLoading();
    if (!stored) {
        auto tips = UiService::showTips(QString(), QStringLiteral("附件上传失败，单据没有保存，请检查网络后重试"));
        co_await tips;
    } else {
        // The files went up but the bill was closed in the meantime. Nothing will be sent that
        // names them, so they are removed again.
        auto cleaning = TencentCos::instance().remove(uploads.names());
        co_await cleaning;
    }
    co_return false;
}

// Sends the bill: POST when new, PUT when it has an id.
QCoro::Task<Fetched<Json>> sendBill(bool isNew, Json body) {
    // The fetch shows no toast of its own on failure, because reportSaveFailure tells the user in
    // a dialog. The ordinary time limit is switched off for this request.
    FetchArgs request{.method = isNew ? Method::POST : Method::PUT,
                      .url = QStringLiteral("bill/info"),
                      .postParam = std::move(body),
                      .limitTimeOut = false,
                      .toastFailure = false};
    co_return co_await DioUtils::instance().fetch<>(std::move(request));
}

// A refused or lost save: the user is told, and files nobody will name go.
QCoro::Task<> reportSaveFailure(std::optional<NetFailure> failure, CosUploadMap uploads) {
    Toast::cancelToast();
    // The code stays unset when the failure carries none. Such a failure counts neither as a
    // refusal nor as the -3 case below, so the uploaded files are kept and the general message is
    // shown.
    const std::optional<int> errCode = failure ? failure->code : std::nullopt;
    const QString errMsg = failure ? failure->msg.value_or(QString()) : QString();
    // Refused, no bill names the files that went up for it. A lost reply
    // leaves it open whether the service keeps the bill: its files stay.
    const bool refused = errCode && *errCode > ExceptionHandle::parse_error;
    if (refused && !uploads.isEmpty()) {
        auto cleaning = TencentCos::instance().remove(uploads.names());
        co_await cleaning;
    }
    // This one code gets a dialog with a button to the settings page; other failures get the
    // general message with the service's text after it.
    if (errCode == -3) {
        RouteTipsArgs tips{.title = QStringLiteral("提示"),
                           .content = errMsg,
                           .width = 400,
                           .buttonText = QStringLiteral("去系统设置"),
                           .routeName = QStringLiteral("SysConfigPage")};
        auto showing = UiService::showRouteTips(std::move(tips));
        co_await showing;
    } else {
        auto showing = UiService::showTips(QString(), QStringLiteral("单据下单失败！\n") + errMsg);
        co_await showing;
    }
}

// The bill the service took: the result, the new state, the attachments as sent.
void takeSavedBill(BM &bm, int newStatus, Json reply, QList<ImgData> attachments) {
    const QString tips = bm.getActionName(newStatus) + QStringLiteral("成功!");
    reply["tips"] = text(tips);
    // A bill that already had an id keeps its own id, type and code in the result; for a new one
    // they are read from the reply. This has to be worked out before the id is reset at the end.
    const bool known = bm.id != 0;
    bm.effectBill = EffectBillData{
        .id = known ? std::optional<int>(bm.id) : intOf(reply, "id"),
        .typeId = known ? std::optional<int>(bm.typeId) : intOf(reply, "type_id"),
        .code = known ? bm.code : textOf(reply, "code"),
        .tips = tips,
        .status = newStatus,
        .settle = intOf(reply, "settle").value_or(0),
        .comment = bm.comment,
        .summary = textOf(reply, "summary"),
        .makerName = bm.makerName,
        .qty = bm.qty,
        .finalTotal = bm.finalTotal,
        .warns = textOf(reply, "warns"),
    };
    bm.status = newStatus;
    bm.code = bm.effectBill.code.value_or(QString());
    // Times are set here only for a bill that is new to the service, from the local clock. A new
    // draft (status 0) gets a creation time but no account time.
    if (!known) {
        const QString now = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        bm.createTime = now;
        if (newStatus != 0)
            bm.accountTime = now;
    }
    // The prepared copy replaces the user's list only now that the service has the bill.
    bm.attachList = std::move(attachments);
    bm.saved = true;
    // The id moves to effectBill and the model's own is cleared, so this must come last. Whoever
    // needs the saved bill's id reads effectBill.id; a further saveBill on this model would go out
    // as a POST, since the id is below 1.
    bm.id = 0;
}

} // namespace

// A goods bill is named after its partner and first line, with "等" added when there are more.
// Without goods lines the money lines decide, and when there are none of those either the summary
// is empty. A partner without a name still leaves the separating space in front.
QString BM::buildBillSummary(const QList<std::shared_ptr<CartGoods>> &lines, const Json &subjects) const {
    const QString partner = tp.name.value_or(QString()) + QLatin1Char(' ');
    if (BillGroup::isGoods(typeId) && !lines.isEmpty())
        return partner + lines.first()->name + (lines.size() > 1 ? QStringLiteral("等") : QString());
    if (!subjects.is_array() || subjects.empty())
        return QString();
    const QString more = subjects.size() > 1 ? QStringLiteral("等") : QString();
    if (BillGroup::isMoney(typeId))
        return partner + textOf(subjects[0], "name") + QLatin1Char(' ') + more;
    // An expense bill is named after the first money line whose code starts with 6, wherever it
    // stands in the list. If there is no such line the name part stays empty, while "等" still
    // depends on the number of all money lines.
    if (BillGroup::isExpense(typeId)) {
        QString name;
        for (const auto &s : subjects) {
            if (textOf(s, "code").startsWith(u'6')) {
                name = textOf(s, "name");
                break;
            }
        }
        return partner + name + QLatin1Char(' ') + more;
    }
    return QString();
}

// The checks that need no answer come first, then the questions, and only then is anything
// uploaded or sent. Every path that returns false before takeSavedBill leaves status, id and
// attachments untouched. After each wait the bill may be gone: before sending that ends the save,
// after sending the clean-up still runs to its end.
QCoro::Task<bool> BM::saveBill(int newStatus, SaveBillArgs args) {
    QPointer<BM> self(this);
    // The checks and questions read the sums as they stand.
    refreshTotal();
    if (const QString refused = refusalOf(*this); !refused.isEmpty()) {
        Toast::show(refused);
        co_return false;
    }
    bool closingAsked = false;
    auto askingMoney = askAboutMoney(self, newStatus, closingAsked);
    if (!co_await askingMoney || !self)
        co_return false;
    SaveLines lines = saveLinesOf(*this);
    // Zero amounts were filtered out by saveLinesOf, so a bill with only empty money lines is
    // stopped here. A goods line counts even when its quantity is 0.
    if (cartGoodsList.isEmpty() && lines.subjects.empty() && lines.writeOffs.empty()) {
        Toast::show(QStringLiteral("没有录入任何明细数据!"));
        co_return false;
    }
    auto askingLines = askAboutLines(self, closingAsked, args.acName);
    if (!co_await askingLines || !self)
        co_return false;

    // The attachments are prepared on a copy: until the service has the bill,
    // the model keeps them as the user left them.
    QList<ImgData> attachments = attachList;
    QStringList removed;
    CosUploadMap uploads;
    const QStringList attachNames =
        ImageUtils::getCosListData(removed, QStringLiteral("attach"), attachments, uploads);
    // The body is complete before the upload starts, so edits made to the model while files go up
    // do not get into it. The moved lines must not be used after this.
    Json body = saveBodyOf(*this, newStatus, std::move(lines), attachNames);

    UiService::showLoading(QStringLiteral("正在保存单据数据..."));
    // The uploads are passed by copy because reportSaveFailure may need their names again to
    // remove them.
    auto uploading = uploadAttachments(self, uploads);
    if (!co_await uploading)
        co_return false;
    auto sending = sendBill(id < 1, std::move(body));
    const Fetched<Json> reply = co_await sending;
    UiService::closeLoading();
    if (!reply.ok()) {
        auto reporting = reportSaveFailure(reply.failure, uploads);
        co_await reporting;
        co_return false;
    }
    // Published even if the bill was closed meanwhile, since the service has taken it.
    StateNotify::inst().publish(kRefreshHomeBlock);
    if (self) {
        Json data = Json::object();
        // A reply without a data object is taken as an empty one. The save still counts, and a new
        // bill then has no id and an empty code in effectBill.
        if (reply.data && reply.data->is_object() && reply.data->contains("data") && (*reply.data)["data"].is_object())
            data = (*reply.data)["data"];
        takeSavedBill(*this, newStatus, std::move(data), std::move(attachments));
    }
    // Files the user took away are deleted last: until the service has the new version, the stored
    // bill may still name them.
    if (!removed.isEmpty()) {
        auto removing = TencentCos::instance().remove(removed);
        co_await removing;
    }
    co_return true;
}
