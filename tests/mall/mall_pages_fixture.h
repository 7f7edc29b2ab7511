#pragma once

// A signed-in garment shop with a module tab opened by its route, for the mall's settings and page designers.
#include "customers/screen_fixture.h"
#include "sandbox_cos.h"
#include "sandbox_mall.h"
#include "staff/staff_fixture.h"
#include "support/drive.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/click_item.h"
#include "widgets/list/list_sheet.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/form_tab_host.h"

#include <QTemporaryDir>

namespace mallpages {

using Json = nlohmann::ordered_json;
using custscreen::waitFor;

struct TabHost : custscreen::Host {
    UiRecorder ui;
    QTemporaryDir dir;
    QCoro::Task<> opening;

    // `prepare` changes the world before the page opens.
    // `server` sets the sandbox's hooks for the opening requests.
    TabHost(int module, const char *name, const char *route, std::function<void(SandboxWorld &)> prepare = {},
            std::function<void(SandboxServer &)> server = {})
        : opening(idle()) {
        Firm::data.firmId = 10001;
        main.win->resize(1280, 900);
        if (prepare)
            prepare(SandboxWorld::of(sb.server()));
        sb.server().clearRequests();
        if (server)
            server(sb.server());
        if (!route)
            return; // nothing opens as a tab
        const ModuleData m = ModuleData::fromJson(Json{{"id", module}, {"name", name}, {"form_names", route},
                                                       {"power", true}, {"named_routes", true}});
        Firm::moduleList.insert(*m.id, m);
        opening = FormRoutes::inst().toNamed(QString::fromLatin1(route));
    }
    ~TabHost() {
        for (int i = 0; i < 20 && ModalRoute::top(); ++i) {
            ModalRoute::top()->close();
            QTest::qWait(30);
        }
    }
    static QCoro::Task<> idle() { co_return; }
    template <class Page>
    Page *page() {
        Page *p = nullptr;
        waitFor([&] { return (p = main.tabs->findChild<Page *>()) != nullptr; });
        return p;
    }
    // Until no request is on its way.
    void settle() {
        QTest::qWait(20);
        waitFor([] { return DioUtils::pendingCalls() == 0; });
        QTest::qWait(30);
    }
    SandboxWorld &world() { return SandboxWorld::of(sb.server()); }
    SandboxMall &mall() { return world().mall(); }
    QList<SandboxRequest> sent(const QString &method, const QString &path) { return custtest::sent(sb, method, path); }
    Json lastBody(const QString &method, const QString &path) {
        const auto s = sent(method, path);
        return s.isEmpty() ? Json() : custtest::bodyOf(s.last());
    }
};

// The list sheet on top: presses its entry i; false when none opened.
inline bool pickInSheet(int i) {
    ListSheet *sheet = nullptr;
    if (!waitFor([&] { return ModalRoute::top() && (sheet = ModalRoute::top()->findChild<ListSheet *>()); }))
        return false;
    QWidget *entry = nullptr;
    if (!waitFor([&] { return (entry = sheet->findChild<QWidget *>(QStringLiteral("listSheetEntry%1").arg(i))); }))
        return false;
    drive::press(entry);
    return true;
}

// The texts of the list sheet on top, in order.
inline QStringList sheetTexts() {
    QStringList out;
    ListSheet *sheet = nullptr;
    if (!waitFor([&] { return ModalRoute::top() && (sheet = ModalRoute::top()->findChild<ListSheet *>()); }))
        return out;
    for (int i = 0;; ++i) {
        auto *entry = sheet->findChild<QWidget *>(QStringLiteral("listSheetEntry%1").arg(i));
        if (!entry)
            break;
        QString t;
        for (auto *s : entry->findChildren<SuperRichText *>())
            t += s->text();
        out << t;
    }
    return out;
}

// The value a ClickItem row shows, or its hint.
inline QString rowValue(QWidget *row) {
    auto *item = qobject_cast<ClickItem *>(row);
    if (!item)
        if (auto *select = qobject_cast<ClickSelectItem *>(row))
            item = select->item();
    return item && item->valueText() ? item->valueText()->text() : QString();
}

// Presses a row where its value is.
inline void pressRow(QWidget *row) {
    auto *item = qobject_cast<ClickItem *>(row);
    if (!item)
        if (auto *select = qobject_cast<ClickSelectItem *>(row))
            item = select->item();
    drive::press(item ? item->valueArea() : row);
}

// Answers the tips dialog on top with its button; false when none came.
inline bool answerTips(QString *text = nullptr) {
    QWidget *ok = nullptr;
    if (!waitFor([&] { return ModalRoute::top() && (ok = buttonWithText(ModalRoute::top(), "确定")); }, kelvo::test::kPatienceMs))
        return false;
    if (text)
        for (auto *t : ModalRoute::top()->findChildren<SuperRichText *>())
            *text += t->text() + QLatin1Char('|');
    drive::press(ok);
    return true;
}

} // namespace mallpages

#include "media/media_fixture.h"
#include "pages/mall/mall_license_page.h"
#include "widgets/editor/text_editor.h"
#include "widgets/media/select_image.h"

namespace mallpages {

// Fills the onboarding page as a merchant does: three pictures picked from
// files, then the six texts typed (blanks around them are kept as typed).
inline void fillLicense(TabHost &h, MallLicensePage *page, const QStringList &texts) {
    for (int i = 0; i < 3; ++i) {
        h.ui.chosen = {mediatest::writeFile(h.dir, QStringLiteral("doc%1.png").arg(i), mediatest::png(Qt::blue, {40, 30}))};
        drive::press(page->picker(i)->emptyView());
        QVERIFY(waitFor([&] { return page->picture(i).source == ImgSource::file; }));
    }
    for (int i = 0; i < 6 && i < texts.size(); ++i) {
        auto *row = page->findChild<ItemEditor *>(QStringLiteral("field%1").arg(i));
        QVERIFY(row);
        QWidget *field = row->editor()->input();
        field->setFocus();
        drive::typeText(field, texts[i]);
    }
}

inline const QStringList &licenseTexts() {
    static const QStringList t{QStringLiteral(" 6222000011112222 "), QStringLiteral("中国银行"), QStringLiteral("杭州分行"),
                               QStringLiteral("李店长"), QStringLiteral("13900001111"), QStringLiteral("li@jinxiu.cn ")};
    return t;
}

} // namespace mallpages
