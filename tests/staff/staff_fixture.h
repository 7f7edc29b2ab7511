#pragma once

#include "customers/screen_fixture.h"
#include "support/drive.h"

#include "sandbox_world.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QTest>

namespace stafftest {

using Json = nlohmann::ordered_json;
using custscreen::Host;
using custscreen::waitFor;

// The bodies a path was sent, in order.
inline QList<Json> bodies(TestSandbox &sb, const QString &method, const QString &path) {
    QList<Json> out;
    for (const auto &r : custtest::sent(sb, method, path))
        out.append(custtest::bodyOf(r));
    return out;
}

inline SandboxWorld &world(TestSandbox &sb) { return SandboxWorld::of(sb.server()); }

// The page of this type on top of the floating windows, once it is there.
template <class Page>
Page *topPage(int ms = 3000) {
    Page *page = nullptr;
    waitFor([&] { return ModalRoute::top() && (page = ModalRoute::top()->findChild<Page *>()); }, ms);
    return page;
}

// The field of an editor row named "row:…" under `root`.
inline QWidget *input(QWidget *root, const QString &title) {
    return custscreen::field(root->findChild<QWidget *>(QStringLiteral("row:") + title));
}

inline void typeInto(QWidget *field, const QString &text) {
    field->setFocus();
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
