/*
 * Opens the template editor in a signed-in window and works it through presses and keys, as a user
 * would. EditorHost.open() loads a template into the shared PrintModel and shows the page; its
 * other methods press the page's buttons and return the editor that appears. The free functions
 * answer whatever dialog is on top of ModalRoute, so they must be called while that dialog is open
 * or about to open.
 */
#pragma once

#include "bill_form/bill_form_fixture.h"
#include "print/edit/print_edit_field_page.h"
#include "print/edit/print_edit_image_page.h"
#include "print/edit/print_edit_table_page.h"
#include "print/edit/print_edit_template_page.h"
#include "print_fixture.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/text_editor.h"
#include "widgets/routes/routes.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <any>
#include <optional>

// The template editor opened over the signed-in demo firm, as the bill print
// form opens it, and the dialogs it asks with answered through the window.
namespace tpltest {

using Json = nlohmann::ordered_json;
using billform::waitUntil;

inline std::optional<PrtTemplateData> stored(qint64 id) {
    return QCoro::waitFor(PrintModel::instance().loadTemplateDetail(id));
}
inline PrtTemplateData blank() {
    PrtTemplateData t;
    t.billTypeId = QString();
    t.pageWidth = 80;
    return t;
}

// The first `n` rows of a stored template.
inline PrtTemplateData firstRows(qint64 id, int n) {
    // Dereferences the result unchecked, so the id must belong to a stored template. Asking for
    // more rows than it has gives all of them.
    PrtTemplateData t = *stored(id);
    t.row = t.row.mid(0, n);
    return t;
}

inline ConfirmDialog *confirmDialog() { return ModalRoute::top() ? ModalRoute::top()->findChild<ConfirmDialog *>() : nullptr; }

// Answers the confirm dialog on top; false when there is none.
inline bool answer(bool yes) {
    // Waits first, because the dialog may appear only after the event loop has run.
    if (!waitUntil([] { return confirmDialog() != nullptr; }, kelvo::test::kPatienceMs))
        return false;
    ConfirmDialog *d = confirmDialog();
    drive::press(yes ? d->confirmButton() : d->cancelButton());
    QTest::qWait(10);
    return true;
}

// Types into the text dialog on top and answers it.
inline bool typeAndAnswer(const QString &text, bool yes = true, bool replace = true) {
    if (!waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<TextEditor *>(); }, kelvo::test::kPatienceMs))
        return false;
    TextEditor *e = ModalRoute::top()->findChild<TextEditor *>();
    // A TextEditor is either single-line with field() or multi-line with area(); whichever is
    // there receives the keys.
    QWidget *input = e->field() ? static_cast<QWidget *>(e->field()) : static_cast<QWidget *>(e->area());
    input->setFocus();
    // Selects everything and deletes it, so the new text replaces the old. With replace off,
    // typing goes in where the cursor stands.
    if (replace) {
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Delete);
    }
    drive::typeText(input, text);
    // Text is asked for in two kinds of dialog: a ConfirmDialog with its own buttons, or one whose
    // buttons are found by object name.
    if (ConfirmDialog *d = confirmDialog()) {
        drive::press(yes ? d->confirmButton() : d->cancelButton());
    } else {
        auto *b = ModalRoute::top()->findChild<ExIconButton *>(yes ? QStringLiteral("okButton") : QStringLiteral("cancelButton"));
        if (!b)
            return false;
        drive::press(b);
    }
    QTest::qWait(10);
    return true;
}

inline QString editorText() {
    TextEditor *e = ModalRoute::top() ? ModalRoute::top()->findChild<TextEditor *>() : nullptr;
    return e ? e->text() : QStringLiteral("<none>");
}

inline QList<qint64> rowOrders() {
    QList<qint64> out;
    for (const PrintRowPtr &r : PrintModel::instance().templateRowList)
        out << r->templateRow->data.rowOrder.value_or(-1);
    return out;
}

// Later matches replace earlier ones, so the newest is returned, or null when none was sent. The
// pointer leads into the server's log and must not be kept once the log is cleared.
inline const SandboxRequest *lastRequest(TestSandbox &sb, const QString &method, const QString &path) {
    const SandboxRequest *found = nullptr;
    for (const auto &r : sb.server().requests())
        if (r.method == method && r.path == path)
            found = &r;
    return found;
}

struct EditorHost {
    billform::BillFormHost h;
    // Turns null by itself when the page is deleted, so checks made after closing don't touch a
    // dead widget.
    QPointer<PrintEditTemplatePage> page;
    std::optional<QCoro::Task<std::any>> closed;

    void open(const std::optional<PrtTemplateData> &t, int billType = 4) {
        // The template is loaded after the reset, which would wipe it, and before the page is
        // created. The log is cleared last, so it holds only what the page requests.
        printtest::resetEngine();
        PrintModel::instance().initTemplate(t);
        h.sb.server().clearRequests();
        page = new PrintEditTemplatePage(billType);
        closed.emplace(Routes::inst().to(page, ToArgs{.maxWindow = true}));
        // Field loads are awaited too, since a visible page may still be waiting for its data
        // fields.
        QVERIFY(waitUntil([&] { return page && page->fieldLoads() > 0 && page->isVisible(); }));
        QTest::qWait(20);
    }
    // Chooses paper `i` from the paper button's menu; false when the menu does not show.
    bool choosePaper(int i) {
        drive::press(page->paperButton());
        if (!waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>("paperEntry0"); }))
            return false;
        drive::press(ModalRoute::top()->findChild<QWidget *>(QStringLiteral("paperEntry%1").arg(i)));
        // Success is judged by the page width alone: the model must take the width of entry i in
        // PAGE_TYPES.
        return waitUntil([&] { return PrintModel::instance().printTemplate.data.pageWidth == PAGE_TYPES.at(i).pageWidth; });
    }
    template <class T>
    T *editor() const {
        return h.win->findChild<T *>();
    }
    // Presses insert button `i` and picks a kind in the sheet (0 text, 1 table, 2 image).
    template <class T>
    T *insert(int i, int kind) {
        drive::press(page->insertButtons().at(i));
        if (!waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>(QStringLiteral("rowKind0")); }))
            return nullptr;
        drive::press(ModalRoute::top()->findChild<QWidget *>(QStringLiteral("rowKind%1").arg(kind)));
        // The wait's result isn't used; an editor that never appeared comes back as null from the
        // last line.
        waitUntil([&] { return editor<T>() != nullptr && editor<T>()->isVisible(); });
        QTest::qWait(20);
        return editor<T>();
    }
    template <class T>
    T *edit(int i) {
        // Unlike insert(), no sheet asks for a kind, so T must match the kind of row i.
        drive::press(page->rowButtons().at(i));
        waitUntil([&] { return editor<T>() != nullptr && editor<T>()->isVisible(); });
        QTest::qWait(20);
        return editor<T>();
    }
};

} // namespace tpltest
