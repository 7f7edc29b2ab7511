#pragma once

#include "customers/screen_fixture.h"
#include "support/drive.h"

#include "model/module_model.h"
#include "sandbox_firm.h"
#include "sandbox_world.h"
#include "util/firm.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/routes/form_routes.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QLineEdit>
#include <QTest>

namespace stafftest {

using Json = nlohmann::ordered_json;
using custscreen::Host;
using custscreen::waitFor;

inline SandboxWorld &world(TestSandbox &sb) { return SandboxWorld::of(sb.server()); }

// The staff member behind a sign-in account of the sandbox firm.
inline int ownerOf(const QString &account) {
    const auto user = sandboxFirmUser(account);
    return user.is_null() ? 0 : user.value("owner_id", 0);
}

// The main window signed in as a user of the sandbox firm (the
// administrator unless told), with his firm information and modules loaded.
struct FirmHost {
    TestSandbox sb;
    navtest::MainHost main;
    ToastRecorder toasts;
    explicit FirmHost(const QString &account = QStringLiteral("13800138000")) {
        nettest::signIn(sb, account);
        billtest::setFirmDecimals();
        // What the sign-in gave; the firm information then refreshes the rights.
        const Json owner = SandboxWorld::findIn(world(sb).owners, ownerOf(account));
        Json record{{"code", account.toStdString()}, {"firm_id", 10001}, {"trade_id", 1}, {"trade_name", "服装鞋帽"},
                    {"shop_id", 1}, {"shop_name", "总店"}, {"admin", false}, {"login", true},
                    {"user_id", owner.value("user_id", 0)}};
        Firm::data = FirmData::fromJson(record);
        QCoro::waitFor(Firm::loadFirmInfo());
        QCoro::waitFor(Firm::loadFirmConfig());
        Firm::moduleList = QCoro::waitFor(ModuleModel::loadModuleList());
        Firm::blockList.clear();
    }
    bool toasted(const QString &text) const {
        for (const auto &t : toasts.shown)
            if (t.text == text)
                return true;
        return false;
    }
};

// Opens a list form by its route and waits for its first load.
template <class Form>
Form *openForm(FirmHost &h, const char *route) {
    QCoro::waitFor(FormRoutes::inst().toNamed(QString::fromLatin1(route)));
    Form *form = h.main.win->findChild<Form *>();
    if (!form)
        qFatal("%s did not open (%d modules, toasts: %s)", route, int(Firm::moduleList.size()), qPrintable(h.toasts.texts().join("|")));
    waitFor([&] { return !form->controller()->rows().isEmpty() && !form->controller()->isLoading(); });
    return form;
}

// The multiple-choice sheet on top: presses the cells of these indexes, then confirms.
inline bool chooseInSheet(const QList<int> &cells, bool confirm = true) {
    BottomDataSheet *sheet = nullptr;
    if (!waitFor([&] { return ModalRoute::top() && (sheet = ModalRoute::top()->findChild<BottomDataSheet *>()); }))
        return false;
    for (int i : cells) {
        QWidget *cell = nullptr;
        if (!waitFor([&] { return (cell = sheet->cellWidget(i)); }))
            return false;
        drive::press(cell);
    }
    QPointer<BottomDataSheet> open(sheet);
    if (confirm)
        drive::press(sheet->headerButton(QStringLiteral("sheetConfirm")));
    else
        drive::press(sheet->headerButton(QStringLiteral("sheetClose")));
    return waitFor([&] { return !open || !open->isVisible(); }) && waitFor([&] {
        return !ModalRoute::top() || !ModalRoute::top()->findChild<BottomDataSheet *>();
    });
}

// Types into the input dialog on top and presses its OK (or cancel) button.
inline bool enterInDialog(const QString &text, bool ok = true) {
    TextEditor *editor = nullptr;
    if (!waitFor([&] { return ModalRoute::top() && (editor = ModalRoute::top()->findChild<TextEditor *>()); }))
        return false;
    QLineEdit *field = editor->field();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    drive::typeText(field, text);
    drive::press(ModalRoute::top()->findChild<QWidget *>(ok ? QStringLiteral("okButton") : QStringLiteral("cancelButton")));
    return true;
}

// The text of the input dialog on top.
inline QString dialogText() {
    TextEditor *editor = nullptr;
    waitFor([&] { return ModalRoute::top() && (editor = ModalRoute::top()->findChild<TextEditor *>()); });
    return editor ? editor->text() : QString();
}

inline void shot(QWidget *w, const QString &name) { custscreen::shot(w, name, QStringLiteral("/tmp/shots/staff")); }

// The bodies a path was sent, in order.
inline QList<Json> bodies(TestSandbox &sb, const QString &method, const QString &path) {
    QList<Json> out;
    for (const auto &r : custtest::sent(sb, method, path))
        out.append(custtest::bodyOf(r));
    return out;
}

// The page of this type on top of the floating windows, once it is there.
template <class Page>
Page *topPage(int ms = kelvo::test::kPatienceMs) {
    Page *page = nullptr;
    waitFor([&] { return ModalRoute::top() && (page = ModalRoute::top()->findChild<Page *>()); }, ms);
    return page;
}

// The field of an editor row named "row:…" under `root`.
inline QWidget *input(QWidget *root, const QString &title) {
    return custscreen::field(root->findChild<QWidget *>(QStringLiteral("row:") + title));
}

// Types at the end of what a field holds.
inline void typeInto(QWidget *field, const QString &text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_End);
    drive::typeText(field, text);
}

inline void pressCheck(QWidget *page) { drive::press(page->findChild<QWidget *>(QStringLiteral("checkAction"))); }

// A grid cell as text (texts as they are, other values as JSON).
inline QString cell(const MosraRowPtr &row, const char *field) {
    const FormRecord r = gridRowMap(*row);
    if (!r.contains(field))
        return QString();
    return r[field].is_string() ? QString::fromStdString(r[field].get<std::string>())
                                : QString::fromStdString(r[field].dump());
}

inline QStringList column(FormGridController *ctrl, const char *field) {
    QStringList out;
    for (const auto &row : ctrl->rows())
        out << cell(row, field);
    return out;
}

} // namespace stafftest
