#include "forms/form_stand_ins.h"

#include "entity/report/statement_list_entity.h"
#include "forms/report/stock/stock_warn_list_form.h"
#include "pages/base/tp/tp_page_parts.h"
#include "widgets/routes/preparing_page.h"

#include "entity/report/finance_total_entity.h"
#include "entity/report/performance_entity.h"

#include <QDateTime>

namespace form_stand_ins {
std::string timeText(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString(); }

// The record as its page reads it; a figure the reply lacked stays null rather than throw.
nlohmann::ordered_json performanceJson(const PerformanceData &d) {
    const auto req = [](const auto &member) -> nlohmann::ordered_json {
        if (!member.isSet())
            return nullptr;
        if constexpr (std::is_same_v<std::decay_t<decltype(member.get())>, QString>)
            return member.get().toStdString();
        else
            return member.get();
    };
    return {{"back_total", req(d.backTotal)},
            {"id", d.id ? nlohmann::ordered_json(*d.id) : nlohmann::ordered_json()},
            {"name", req(d.name)},
            {"profit", req(d.profit)},
            {"return_money", req(d.returnMoney)},
            {"sale_bill_count", req(d.saleBillCount)},
            {"sale_qty", req(d.saleQty)},
            {"sale_total", req(d.saleTotal)}};
}
} // namespace form_stand_ins

QWidget *FormStandIns::stockQueryInfoPage(int goodsId, int whseId) {
    return new PreparingPage(QStringLiteral("StockQueryInfoPage"), {{"goodsId", goodsId}, {"whseId", whseId}});
}

QWidget *FormStandIns::stockWarnListForm(const QString &warnType) {
    return new StockWarnListForm(warnType);
}

QWidget *FormStandIns::batchExpQueryPage(int expState) {
    return new PreparingPage(QStringLiteral("BatchExpQueryPage"), {{"expState", expState}});
}

QWidget *FormStandIns::performanceForm() { return new PreparingPage(QStringLiteral("PerformanceForm")); }

QWidget *FormStandIns::performanceInfoPage(const PerformanceData &data, const QDateTime &start, const QDateTime &end) {
    return new PreparingPage(QStringLiteral("PerformanceInfoPage"),
                             {{"data", form_stand_ins::performanceJson(data)},
                              {"startTime", form_stand_ins::timeText(start)},
                              {"endTime", form_stand_ins::timeText(end)}});
}

QWidget *FormStandIns::saleTrendDetailPage(const QDateTime &start, const QDateTime &end, const QString &kind) {
    const QString f = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    return new PreparingPage(QStringLiteral("SaleTrendDetailPage"),
                             {{"startTime", start.toString(f).toStdString()},
                              {"endTime", end.toString(f).toStdString()},
                              {"type", kind.toStdString()}});
}

QWidget *FormStandIns::saleTrendForm() { return new PreparingPage(QStringLiteral("SaleTrendForm")); }

QWidget *FormStandIns::customerTrendForm() { return new PreparingPage(QStringLiteral("CustomerTrendForm")); }

QWidget *FormStandIns::customerTrendPage() { return new PreparingPage(QStringLiteral("CustomerTrendPage")); }

QWidget *FormStandIns::customerTrendDetailPage(const QString &dateType, const QString &date, const QString &type) {
    return new PreparingPage(QStringLiteral("CustomerTrendDetailPage"),
                             {{"dateType", dateType.toStdString()}, {"date", date.toStdString()}, {"type", type.toStdString()}});
}

QWidget *FormStandIns::statementDetailPage(const StatementListData &partner) {
    return new PreparingPage(QStringLiteral("StatementDetailPage"), partner.toJson());
}
