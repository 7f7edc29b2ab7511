#pragma once

#include "bill_form/bill_form_fixture.h"
#include "forms/bill/common/bill_footer_widgets.h"
#include "forms/bill/common/bill_form_widgets.h"
#include "sandbox_data.h"
#include "support/drive.h"
#include "widgets/editor/combo_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/tap_box.h"

#include <QLineEdit>
#include <QScrollBar>

namespace entries {

using namespace billform;

// The bill form host with the firm's price levels and the statement module.
class EntriesHost : public BillFormHost {
public:
    EntriesHost() {
        Firm::priceLevelList.clear();
        for (const auto &l : sandboxData(QStringLiteral("base/price_level.json")).at("data"))
            Firm::priceLevelList.append(PriceLevelData::fromJson(l));
        // The two statement modules, told apart by their kind.
        const Json statement{{"id", 900}, {"name", "客户对账"}, {"form_names", "StatementListForm,StatementDetailForm"},
                             {"formArguments", {{"tpType", 1}}}, {"power", true}, {"named_routes", true}};
        Firm::moduleList.insert(900, ModuleData::fromJson(statement));
        const Json suppliers{{"id", 901}, {"name", "供应商对账"}, {"form_names", "StatementListForm,StatementDetailForm"},
                             {"formArguments", {{"tpType", 0}}}, {"power", true}, {"named_routes", true}};
        Firm::moduleList.insert(901, ModuleData::fromJson(suppliers));
    }
    // The requests of one path since the last clear.
    QList<SandboxRequest> requests(const QString &method, const QString &path) {
        QList<SandboxRequest> out;
        for (const SandboxRequest &r : sb.server().requests())
            if (r.method == method && r.path == path)
                out << r;
        return out;
    }
    void clearRequests() { sb.server().clearRequests(); }
};

template <class T>
T *entry(QWidget *form) {
    return form->findChild<T *>();
}

// Types into a picker's field and waits for its list.
inline void typeInto(ComboSelector *combo, const QString &text) {
    QLineEdit *field = combo->editor()->field();
    field->setFocus();
    QTest::qWait(20);
    field->selectAll();
    drive::typeText(field, text);
}

// The list row whose record is named so, pressed.
inline bool chooseRow(ComboSelector *combo, const QString &name) {
    if (!waitUntil([&] { return combo->isListShown() && !combo->items().isEmpty(); }))
        return false;
    for (int i = 0; i < combo->items().size(); ++i) {
        if (QString::fromStdString(combo->items()[i].value("name", std::string())) != name)
            continue;
        combo->list()->verticalScrollBar()->setValue(combo->list()->rowTop(i));
        QTest::qWait(20);
        QWidget *row = combo->list()->rowWidget(i);
        if (!row)
            return false;
        drive::press(row);
        return true;
    }
    return false;
}

// Opens the picker's full list.
inline void openList(ComboSelector *combo) {
    clickButton(combo->dropButton());
    (void)waitUntil([&] { return combo->isListShown() && !combo->items().isEmpty(); });
}

inline QString queryOf(const SandboxRequest &r, const char *key) { return r.queryValue(QString::fromLatin1(key)); }

} // namespace entries
