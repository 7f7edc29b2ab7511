/*
 * Runs ModuleIcon and ModuleHorzIcon against a sandboxed firm service: what they show, what a
 * press opens, and what a long press asks and sends. Each case creates a FirmSandbox and calls
 * loadModules() before it builds icons, because they find their module in the static
 * Firm::moduleList. Around each case, init() directs named openings into opened_ and counts
 * refreshOftenModule events in refreshes_, and cleanup() takes these process-wide hooks out again.
 * Cases that bring up a dialog or a floating page create a HostWindow as well.
 */
#include "firm/firm_fixture.h"
#include "model/module_model.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "util/state_notify.h"
#include "widget_helpers.h"
#include "widgets/vanto/module_icon.h"
#include "widgets/shell/widget_routes.h"

#include <QTest>

using firmtest::FirmSandbox;

namespace {
// Joins every text in the open route, button captions included, so callers look for the question
// with contains(). They first wait until ModalRoute::top() is set, as it is used here unchecked.
QString confirmMessage() {
    QStringList texts;
    for (auto *t : ModalRoute::top()->findChildren<SuperRichText *>())
        texts << t->shownText();
    return texts.join('|');
}

// A long press on a module's button.
void longPress(ExIconButton *b) { drive::longPress(b, b->buttonRect().center()); }
} // namespace

class TestModuleIcons : public QObject {
    Q_OBJECT

    struct Opened {
        QString name;
        // The JSON as dump() writes it, without spaces, so a case can compare it with a literal.
        QString arguments;
    };

    QList<Opened> opened_;
    int refreshes_ = 0;
    // Serves only as the identity under which the event is listened to, so that cleanup() can
    // cancel exactly that entry.
    QObject listener_;

    void loadModules() {
        Firm::moduleList = QCoro::waitFor(ModuleModel::loadModuleList());
        // Cases dereference find(303), so the list must hold that module. A failure here ends this
        // helper but not the case that called it.
        QVERIFY(Firm::moduleList.contains(303));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so counts do not carry over
    // between them.
    void init() {
        opened_.clear();
        refreshes_ = 0;
        WidgetRoutes::setNamedOpener([this](const QString &n, const WidgetRoutes::Json &a) {
            opened_.append({n, QString::fromStdString(a.dump())});
        });
        StateNotify::inst().listen("refreshOftenModule", &listener_, [this](const QVariant &) { ++refreshes_; });
    }
    void cleanup() {
        WidgetRoutes::setNamedOpener({});
        // One case installs a builder that refers to its own local list; left in place, it would
        // write to a list that no longer exists.
        WidgetRoutes::setScreenBuilder({});
        StateNotify::inst().cancel("refreshOftenModule", &listener_);
        firmtest::resetFirm();
    }

    void unknownModuleKeepsItsSlot() {
        FirmSandbox sb(firmtest::kStaff); // may open 301–306, 316, 402 and 609
        loadModules();
        ModuleIcon icon({.id = 99999});
        QVERIFY(!icon.button());
        // Minimum and maximum are both 80, so the empty icon still fills its place; the row
        // variant below collapses to height 0 instead.
        QCOMPARE(icon.minimumHeight(), 80);
        QCOMPARE(icon.maximumHeight(), 80);
        ModuleHorzIcon row({.id = 99999, .description = "最近进了那些货"});
        QVERIFY(!row.button());
        QCOMPARE(row.maximumHeight(), 0);
    }

    void pictureAndName() {
        FirmSandbox sb(firmtest::kStaff); // may open 301–306, 316, 402 and 609
        loadModules();
        QCOMPARE(modulePicturePath(*Firm::moduleList.find(303)), QString("assets/images/home/bill_sale_new.png"));
        QCOMPARE(modulePicturePath(*Firm::moduleList.find(202)), QString("assets/images/home/bill_purchase.png"));
        // 602 is not among the modules this user may open: the name is still shown, but in grey.
        ModuleIcon noRight({.id = 602});
        auto *name = noRight.findChild<SuperRichText *>();
        QCOMPARE(name->shownText(), QString("员工管理"));
        QCOMPARE(name->spans().first().style.color, std::optional<QColor>(QColor::fromRgba(0xFF999999)));
        QCOMPARE(name->spans().first().style.fontSize, std::optional<double>(12)); // desktop
    }

    void pressOpensTheFirstFormByRoute() {
        FirmSandbox sb(firmtest::kStaff); // may open 301–306, 316, 402 and 609
        loadModules();
        // A changed copy is put back under the same id before the icon is built. With two form
        // names listed, the press must open the first.
        ModuleData two = *Firm::moduleList.find(303);
        two.formNames = "GoodsBillForm,BillListForm";
        Firm::moduleList.insert(303, two);
        ModuleIcon icon({.id = 303});
        icon.show();
        clickButton(icon.button());
        QCOMPARE(opened_.size(), 1);
        QCOMPARE(opened_[0].name, QString("GoodsBillForm"));
        QCOMPARE(opened_[0].arguments, QString(R"({"typeId":4})"));
        // The row opens the phone page, on the desktop too.
        ModuleHorzIcon row({.id = 303, .description = "开单", .nameStyle = {.fontSize = 13, .fontWeight = 700}});
        row.show();
        clickButton(row.button());
        QCOMPARE(opened_.last().name, QString("GoodsBillPage"));
    }

    void floatingOpenChecksTheRight() {
        FirmSandbox sb(firmtest::kStaff); // may open 301–306, 316, 402 and 609
        HostWindow host;
        loadModules();
        QStringList built;
        WidgetRoutes::setScreenBuilder([&](const QString &n, const WidgetRoutes::Json &) {
            // Records which screen was asked for and returns a plain text view in its place, so no
            // real form has to be built.
            built << n;
            return static_cast<QWidget *>(textView(n));
        });
        ModuleIcon refused({.id = 602, .modol = true}, host.win.get());
        refused.show();
        // The icon without the right still has a button; the refusal comes on the press, as a
        // toast, and no screen is built.
        clickButton(refused.button());
        QTRY_VERIFY(sb.toasts.texts().contains("你没有权限进入此模块！"));
        QVERIFY(built.isEmpty());
        ModuleIcon granted({.id = 303, .modol = true}, host.win.get());
        granted.show();
        clickButton(granted.button());
        QTRY_COMPARE(built, QStringList{"GoodsBillForm"});
        QTRY_VERIFY(ModalRoute::top());
        ModalRoute::top()->close();
        // Floating modules go through the screen builder into a route, so the named opener was not
        // called for either icon.
        QVERIFY(opened_.isEmpty());
    }

    void longPressTogglesOftenModules_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("question");
        // The state wanted after the toggle: false when the module leaves the often-used ones,
        // true when it joins them.
        QTest::addColumn<bool>("often");
        // Often-used but without the right: still the removal question.
        QTest::newRow("often-used: removed") << 202 << "确认将进货单从常用模块中删除？" << false;
        QTest::newRow("with the right: added") << 304 << "确认将销售退货单添加到首页常用模块？" << true;
    }
    void longPressTogglesOftenModules() {
        QFETCH(int, id);
        QFETCH(QString, question);
        QFETCH(bool, often);
        FirmSandbox sb(firmtest::kStaff); // may open 301–306, 316, 402 and 609
        HostWindow host;
        loadModules();
        ModuleIcon icon({.id = id}, host.win.get());
        icon.show();
        longPress(icon.button());
        QTRY_VERIFY(ModalRoute::top());
        QVERIFY(opened_.isEmpty()); // a long press does not open
        QVERIFY2(confirmMessage().contains(question), qPrintable(confirmMessage()));
        clickButton(buttonWithText(ModalRoute::top(), "确定"));
        QTRY_COMPARE(refreshes_, 1);
        const SandboxRequest *r = sb.lastRequest("sys/module/to_often");
        QVERIFY(r);
        const auto body = nlohmann::ordered_json::parse(r->body.toStdString());
        QCOMPARE(body.value("module_id", 0), id);
        // The fallback is the opposite of the expected value, so a body without the field fails
        // the comparison. The fallback 0 for the id works the same way.
        QCOMPARE(body.value("often", !often), often);
        // The server now lists the module the other way.
        const ModuleMap now = QCoro::waitFor(ModuleModel::loadModuleList());
        // Read from a freshly loaded list, not from Firm::moduleList, which was filled before the
        // change. A sortId is present only while the module is often-used.
        QCOMPARE(now.find(id)->sortId.has_value(), often);
    }

    void longPressWithoutRightDoesNothing() {
        FirmSandbox sb(firmtest::kStaff); // may open 301–306, 316, 402 and 609
        HostWindow host;
        loadModules();
        ModuleIcon icon({.id = 602}, host.win.get());
        icon.show();
        longPress(icon.button());
        // No route is open yet, so the next check would pass at once; the pause gives a wrongly
        // asked question time to appear.
        QTest::qWait(50);
        QTRY_VERIFY(!ModalRoute::top());
        QVERIFY(!sb.lastRequest("sys/module/to_often"));
        // Declined: no call and no event.
        ModuleIcon often({.id = 202}, host.win.get());
        often.show();
        longPress(often.button());
        QTRY_VERIFY(ModalRoute::top());
        clickButton(buttonWithText(ModalRoute::top(), "放弃"));
        // Gives a request sent by mistake time to reach the sandbox before its absence is checked.
        QTest::qWait(50);
        QTRY_VERIFY(!sb.lastRequest("sys/module/to_often"));
        QCOMPARE(refreshes_, 0);
    }
};

KELVO_TEST_CLASS(TestModuleIcons);
#include "tst_module_icons.moc"
