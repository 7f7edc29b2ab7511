#include "forms/form_stand_ins.h"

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

QWidget *FormStandIns::stockQueryInfoForm(int goodsId, int whseId) {
    return new PreparingPage(QStringLiteral("StockQueryInfoForm"), {{"goodsId", goodsId}, {"whseId", whseId}});
}
