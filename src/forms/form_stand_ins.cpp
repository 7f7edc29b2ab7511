#include "forms/form_stand_ins.h"

#include "entity/report/statement_list_entity.h"
#include "pages/base/tp/tp_page_parts.h"
#include "widgets/routes/preparing_page.h"

#include <QDateTime>

QWidget *FormStandIns::billTotalForm(int typeId) {
    return new PreparingPage(QStringLiteral("BillTotalForm"), {{"typeId", typeId}});
}

QWidget *FormStandIns::stockQueryForm() { return new PreparingPage(QStringLiteral("StockQueryForm")); }

QWidget *FormStandIns::financeCashForm() { return new PreparingPage(QStringLiteral("FinanceCashForm")); }

QWidget *FormStandIns::goodsTotalListForm(const QString &totalType, bool today) {
    return new PreparingPage(QStringLiteral("GoodsTotalListForm"),
                             {{"totalType", totalType.toStdString()}, {"isToday", today}});
}

QWidget *FormStandIns::saleTrendDetailPage(const QDateTime &start, const QDateTime &end, const QString &kind) {
    const QString f = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    return new PreparingPage(QStringLiteral("SaleTrendDetailPage"),
                             {{"startTime", start.toString(f).toStdString()},
                              {"endTime", end.toString(f).toStdString()},
                              {"type", kind.toStdString()}});
}

QWidget *FormStandIns::saleTrendForm() { return new PreparingPage(QStringLiteral("SaleTrendForm")); }

QWidget *FormStandIns::goodsTotalInfoForm(const QString &totalType, int goodsId, const QString &name,
                                          const QString &code, const QString &photo) {
    return new PreparingPage(QStringLiteral("GoodsTotalInfoForm"),
                             {{"totalType", totalType.toStdString()}, {"id", goodsId}, {"name", name.toStdString()},
                              {"code", code.toStdString()}, {"photo", photo.toStdString()}});
}

QWidget *FormStandIns::customerTrendForm() { return new PreparingPage(QStringLiteral("CustomerTrendForm")); }

QWidget *FormStandIns::customerTrendPage() { return new PreparingPage(QStringLiteral("CustomerTrendPage")); }

QWidget *FormStandIns::customerTrendDetailPage(const QString &dateType, const QString &date, const QString &type) {
    return new PreparingPage(QStringLiteral("CustomerTrendDetailPage"),
                             {{"dateType", dateType.toStdString()}, {"date", date.toStdString()}, {"type", type.toStdString()}});
}

QWidget *FormStandIns::statementListForm(int tpType) {
    return new PreparingPage(QStringLiteral("StatementListForm"), {{"tpType", tpType}});
}

QWidget *FormStandIns::statementListPage(int type) {
    return new PreparingPage(QStringLiteral("StatementListPage"), {{"type", type}});
}

QWidget *FormStandIns::statementDetailForm(const StatementListData &partner) {
    return tp_pages::statementMaker ? tp_pages::statementMaker(partner)
                                    : new PreparingPage(QStringLiteral("StatementDetailForm"), partner.toJson());
}

QWidget *FormStandIns::statementDetailPage(const StatementListData &partner) {
    return new PreparingPage(QStringLiteral("StatementDetailPage"), partner.toJson());
}
