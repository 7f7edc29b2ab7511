#pragma once

#include "model/print_label_model.h"
#include "print/label_select_template_page.h"
#include "print/label_template_page.h"
#include "print/print_widgets.h"
#include "print_fixture.h"
#include "sandbox_data.h"
#include "sandbox_world.h"
#include "template_editor_fixture.h"
#include "util/sp_util.h"
#include "widgets/list/tap_box.h"
#include "widgets/slider_bar.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <any>
#include <optional>

// The label designer and the template picker opened over the signed-in demo
// firm, as the label print form opens them, with the dialogs they ask with
// answered through the window.
namespace labeldesign {

using Json = nlohmann::ordered_json;
using billform::waitUntil;

inline const QString kTemplates = QStringLiteral("other/template/label/list");
inline const QString kFields = QStringLiteral("other/template/label/field");

// A template of the firm as the sandbox keeps it now.
inline LabelTemplateData storedTemplate(TestSandbox &sb, qint64 id) {
    for (const Json &t : SandboxWorld::of(sb.server()).labelTemplates)
        if (t.value("id", 0) == id)
            return LabelTemplateData::fromJson(t);
    for (const Json &t : sandboxData(QStringLiteral("other/label_templates.json")).at("garment"))
        if (t.value("id", 0) == id)
            return LabelTemplateData::fromJson(t);
    return {};
}

inline int countOf(TestSandbox &sb, const QString &method, const QString &path) {
    int n = 0;
    for (const auto &r : sb.server().requests())
        n += r.method == method && r.path == path;
    return n;
}
// Where a request stands among all the service got; -1 when it never came.
inline int indexOf(TestSandbox &sb, const QString &method, const QString &path) {
    const auto &all = sb.server().requests();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].method == method && all[i].path == path)
            return i;
    return -1;
}

// A picture file with colours, for the picker to choose.
inline QString colourPicture(const QString &name = QStringLiteral("logo.png")) {
    QImage img(40, 30, QImage::Format_ARGB32);
    img.fill(QColor(200, 30, 40));
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 30; ++y)
            img.setPixelColor(x, y, QColor(20, 160, 60, y < 5 ? 0 : 255));
    const QString path = QDir::temp().filePath(name);
    img.save(path, "PNG");
    return path;
}

inline bool allGrey(const QImage &img) {
    const QImage rgba = img.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x) {
            const QColor c = rgba.pixelColor(x, y);
            if (c.red() != c.green() || c.green() != c.blue())
                return false;
        }
    return true;
}

struct DesignerHost {
    billform::BillFormHost h;
    QPointer<LabelTemplatePage> page;
    std::optional<QCoro::Task<std::any>> closed;

    explicit DesignerHost(const QString &account = QStringLiteral("13800138000")) : h(account) {
        printtest::resetEngine();
        if (!ENV::hasTempImageDir())
            QCoro::waitFor(ENV::initEnvironment());
        h.sb.server().clearRequests();
    }

    void open(LabelTemplateData t) {
        page = new LabelTemplatePage(std::move(t));
        closed.emplace(Routes::inst().to(page, ToArgs{.maxWindow = true}));
        QVERIFY(waitUntil([&] { return page && page->isVisible() && page->labelView() && page->labelView()->isVisible(); }));
        QTest::qWait(20);
    }
    // The result the designer closed with, once it closed.
    std::optional<std::any> result() {
        if (!closed || !waitUntil([&] { return closed->isReady(); }))
            return std::nullopt;
        return QCoro::waitFor(std::move(*closed));
    }
    LabelElementItem *item(int i) const { return page ? page->elementItems().value(i) : nullptr; }
    LabelElementItem *lastItem() const { return page ? page->elementItems().value(page->elementItems().size() - 1) : nullptr; }
    const LabelTemplateDataFields &element(int i) const { return page->templateData().fields.at(i); }

    // Presses "添加" and waits for the sheet.
    QWidget *openAddSheet() {
        const int loads = page->fieldLoads();
        drive::press(page->addButton());
        waitUntil([&] { return page->fieldLoads() > loads && ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>("labelAddSheet"); });
        QTest::qWait(10);
        return ModalRoute::top() ? ModalRoute::top()->findChild<QWidget *>("labelAddSheet") : nullptr;
    }
    // An entry of the add sheet: "addKind0".."addKind3" or "addField<i>".
    bool add(const QString &entry) {
        QWidget *sheet = openAddSheet();
        if (!sheet)
            return false;
        auto *b = sheet->findChild<ExIconButton *>(entry);
        if (!b)
            return false;
        drive::press(b);
        QTest::qWait(10);
        return true;
    }
    int fieldIndex(const QString &title) const {
        for (int i = 0; i < page->dataFields().size(); ++i)
            if (page->dataFields()[i].title == title)
                return i;
        return -1;
    }
    // Taps element i where the user sees it.
    void tap(int i) {
        drive::press(item(i));
        QTest::qWait(10);
    }
    // Drags element i by `delta` pixels with real mouse events.
    void drag(int i, QPoint delta, bool checkCopy = true) {
        LabelElementItem *it = item(i);
        QVERIFY(it);
        const QPoint from(3, 3);
        QTest::mousePress(it, Qt::LeftButton, {}, from);
        const int steps = 4;
        for (int s = 1; s <= steps; ++s)
            QTest::mouseMove(it, from + delta * s / steps);
        if (checkCopy) {
            QVERIFY(it->isDragging());
            QVERIFY(!it->view()->isVisible()); // the place stays empty
            auto *copy = page->findChild<QWidget *>("labelDragCopy");
            QVERIFY(copy && copy->isVisible());
        }
        QTest::mouseRelease(it, Qt::LeftButton, {}, from + delta);
        drive::settle();
        QTest::qWait(10);
    }
};

} // namespace labeldesign
