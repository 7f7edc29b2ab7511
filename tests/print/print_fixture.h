/*
 * Builds print template rows from short table entries and returns the shared print engine to a
 * known start. row() passes each F to field() and numbers the results by their place in the list.
 * resetEngine() works on the PrintModel singleton and on the globals PAGE_TYPES and
 * ENV::isDesktopApp, which outlive a test and would carry its settings into the next.
 */
#pragma once

#include "bill/bill_save_fixture.h"
#include "model/print/print_model.h"
#include "support/print_dump.h"
#include "util/env.h"

#include <QMetaType>

namespace printtest {

using namespace printdump;

inline QString sp(int n) { return QString(n, u' '); }

// One template field, as a case of a table writes it.
struct F {
    QString type = QStringLiteral("text");
    QString value;
    qint64 flex = 1;
    qint64 align = 0;
    qint64 width = 0;
    qint64 wrap = 0;
    QString style = QStringLiteral("普通文本");
    QString entity;
    QString key;
    QString exValue;
    bool unset = false; // a stored field without "value"
    QString subEntity;
    QString pivotKey;
    QString title;
};

inline PrintFieldPtr field(const F &f, int order = 0) {
    auto p = std::make_shared<PrtTemplateDataRowField>();
    p->type = f.type;
    // Left unassigned when unset, which is a different case from a field whose value is empty
    // text.
    if (!f.unset)
        p->value = f.value;
    p->flexValue = f.flex;
    p->align = f.align;
    p->width = f.width;
    p->height = 0;
    p->wrap = f.wrap;
    p->style = f.style;
    p->colOrder = order;
    // Empty text means the member isn't assigned at all, as for key, exValue and pivotKey;
    // subEntity and title are assigned even when empty.
    if (!f.entity.isEmpty())
        p->entity = f.entity;
    if (!f.key.isEmpty())
        p->key = f.key;
    if (!f.exValue.isEmpty())
        p->exValue = f.exValue;
    p->subEntity = f.subEntity;
    if (!f.pivotKey.isEmpty())
        p->pivotKey = f.pivotKey;
    p->title = f.title;
    return p;
}

inline PrintTemplateRowPtr row(const QString &type, const QList<F> &fields, qint64 border = 0, qint64 style = 0) {
    auto r = PrintTemplateRow::blank();
    r->data.rowType = type;
    r->data.rowTableBorder = border;
    r->data.rowTableStyle = style;
    for (int i = 0; i < fields.size(); ++i)
        r->fields.append(field(fields[i], i));
    return r;
}

// The engine back at its start and the paper kinds as the program starts,
// before and after each test.
inline void resetEngine() {
    PrintModel &m = PrintModel::instance();
    m.clearBillPrintData();
    m.printTemplate = PrintTemplate();
    m.moduleData = nlohmann::ordered_json::object();
    m.templateMode = false;
    m.printFontSize = 11;
    m.maxCharLength = 0;
    m.maxImageWidth = 0;
    m.previewWidth = 0;
    PAGE_TYPES = PrintPageType::defaults();
    ENV::isDesktopApp = true;
}

} // namespace printtest

// Has to stand outside the namespace. It lets QTest columns carry these types.
Q_DECLARE_METATYPE(printtest::F)
Q_DECLARE_METATYPE(QList<printtest::F>)
Q_DECLARE_METATYPE(nlohmann::ordered_json)
