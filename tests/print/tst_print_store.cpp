/*
 * Runs PrintModel against a sandbox server and checks both sides: what the model returns and
 * toasts, and what the server received. Each server test builds a TestSandbox and signs in before
 * its first call, then waits for the model's coroutines with QCoro::waitFor. PrintModel is a
 * singleton, so the template and lines a test puts into it stay there, and resetEngine() runs
 * around each test. Pictures take a second path: the save request carries just their names, and
 * the files reach the sandbox's cos storage afterwards.
 */
#include "print_fixture.h"
#include "sandbox_cos.h"
#include "sandbox_world.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace printtest;
using namespace billtest;
using Json = nlohmann::ordered_json;

namespace {

// Keeps the list's order and length; an entry without an id shows up as 0 instead of being
// skipped.
QList<qint64> idsOf(const QList<TemplateListData> &list) {
    QList<qint64> out;
    for (const auto &t : list)
        out.append(t.id.value_or(0));
    return out;
}

// Searches from the newest request back and gives null when none matches. The pointer leads into
// the request list, so read it before the next call adds to that list.
const SandboxRequest *last(TestSandbox &sb, const QString &method, const QString &path) {
    const auto &all = sb.server().requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->method == method && it->path == path)
            return &*it;
    return nullptr;
}

// The query the client wrote, without the signature it adds to every call.
QList<QPair<QString, QString>> ownQuery(const SandboxRequest &r) {
    // The sign and timestamp entries differ from call to call and would defeat an exact
    // comparison; the remaining pairs keep their order.
    QList<QPair<QString, QString>> out;
    for (const auto &q : r.query)
        if (q.first != QStringLiteral("sign") && q.first != QStringLiteral("timestamp"))
            out.append(q);
    return out;
}

// One image line of the editor with a newly chosen picture file.
PrintRowPtr pictureLine(const QString &file, const QString &name) {
    auto line = std::make_shared<PrintRow>();
    line->templateRow = PrintTemplateRow::blank();
    line->templateRow->data.rowType = QStringLiteral("image");
    // Holds either a local file path, for a picture still to be uploaded, or a "template/…" name,
    // for one already stored. The save tells the two apart by this value, as both kinds are built
    // here with the same flags.
    line->templateRow->data.rowImage = file;
    line->changed = true;
    line->imageName = name;
    return line;
}

} // namespace

class TestPrintStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        resetEngine();
        setGarmentShop();
    }
    void cleanup() { resetEngine(); }

    // The list of a type holds its own and the all-type templates by sort;
    // a detail comes whole; preferring moves one first; deleting removes it.
    void listDetailTopDelete() {
        TestSandbox sb;
        signInAdmin(sb);
        PrintModel &m = PrintModel::instance();
        const auto list = QCoro::waitFor(m.loadTemplateList(4));
        // 190 is the all-type template: it closes this list and the one of type 14 below, which
        // otherwise share no id.
        QCOMPARE(idsOf(list), (QList<qint64>{101, 102, 103, 104, 105, 190}));
        QCOMPARE(list.first().name.value_or(QString()), QStringLiteral("80mm销售小票"));
        // The page type is optional in a list entry; 104 comes without one.
        QVERIFY(!list[3].pageType);
        const SandboxRequest *r = last(sb, QStringLiteral("GET"), QStringLiteral("other/template/prt/list"));
        QVERIFY(r);
        QCOMPARE(ownQuery(*r), (QList<QPair<QString, QString>>{{QStringLiteral("bill_type_id"), QStringLiteral("4")}}));
        QCOMPARE(idsOf(QCoro::waitFor(m.loadTemplateList(14))), (QList<qint64>{131, 132, 133, 134, 190}));

        const auto detail = QCoro::waitFor(m.loadTemplateDetail(102));
        QVERIFY(detail);
        QCOMPARE(detail->pageType.value_or(-1), 4);
        QVERIFY(!detail->row.isEmpty());

        QVERIFY(QCoro::waitFor(m.topTemplate(103)));
        // The list is loaded again after each change, so the new order and the removal are read
        // back from the server.
        QCOMPARE(idsOf(QCoro::waitFor(m.loadTemplateList(4))).first(), 103);
        QVERIFY(QCoro::waitFor(m.deleteTemplate(104)));
        QVERIFY(!idsOf(QCoro::waitFor(m.loadTemplateList(4))).contains(104));
        QVERIFY(!idsOf(QCoro::waitFor(m.loadTemplateList(5))).contains(104));
    }

    // Refusals give false, none or an empty list, after the service's message.
    void refusals() {
        TestSandbox sb;
        signInAdmin(sb);
        ToastRecorder toasts;
        PrintModel &m = PrintModel::instance();
        // No template has the id 999, so each of these three calls is refused.
        QVERIFY(!QCoro::waitFor(m.topTemplate(999)));
        QVERIFY(!QCoro::waitFor(m.deleteTemplate(999)));
        QVERIFY(!QCoro::waitFor(m.loadTemplateDetail(999)));
        QVERIFY(toasts.texts().contains(QStringLiteral("打印模板不存在")));
        // An ordinary call still succeeds after the refusals.
        QVERIFY(!QCoro::waitFor(m.loadFieldList()).isEmpty());
    }

    // The sister firms print their batches and serials.
    void sisterFirms() {
        // Reads the sandbox's data file directly, with no server or sign-in involved.
        const Json data = sandboxData(QStringLiteral("other/print_templates.json"));
        auto keys = [&](const char *firm) {
            QStringList out;
            // Takes the firm's second template and gathers the field keys of its table rows. at()
            // throws when an entry is missing, while value() falls back on an empty string.
            for (const Json &row : data.at(firm).at(1).at("row"))
                if (row.value("row_type", std::string()) == "table")
                    for (const Json &f : row.at("field"))
                        out.append(QString::fromStdString(f.value("key", std::string())));
            return out;
        };
        QVERIFY(keys("food").contains(QStringLiteral("batch_code")));
        QVERIFY(keys("electronics").contains(QStringLiteral("sn_list")));
        // The garment firm's table has no batch column, so the two checks above do tell the firms
        // apart.
        QVERIFY(!keys("garment").contains(QStringLiteral("batch_code")));
    }

    // A new template goes by POST with a null id, an edited one by PUT; the
    // bill types travel joined; a new picture is named in the firm's template
    // folder and uploaded once the save succeeded, a stored one stays.
    void save() {
        TestSandbox sb;
        signInAdmin(sb);
        ToastRecorder toasts;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("logo.png"));
        // The upload reads the picture from disk, so a real file has to exist.
        QImage(8, 8, QImage::Format_RGB32).save(file);
        PrintModel &m = PrintModel::instance();
        m.initTemplate(QCoro::waitFor(m.loadTemplateDetail(101)));
        // Clearing the id turns the loaded template 101 into a new one; it is what makes the save
        // use POST.
        m.printTemplate.data.id.reset();
        auto fresh = pictureLine(file, QStringLiteral("logo.png"));
        auto kept = pictureLine(QStringLiteral("template/10001/old.png"), QStringLiteral("old.png"));
        m.templateRowList = {fresh, kept};

        const int code = QCoro::waitFor(m.saveTemplate(QStringLiteral("我的小票"), {4, 5}));
        QVERIFY(code >= 0);
        const SandboxRequest *post = last(sb, QStringLiteral("POST"), QStringLiteral("other/template/prt/list"));
        QVERIFY(post);
        const Json body = post->jsonBody();
        // The key must be present and null, not left out.
        QVERIFY(body.contains("id") && body["id"].is_null());
        QCOMPARE(QString::fromStdString(body["bill_type_id"]), QStringLiteral("4,5"));
        QCOMPARE(QString::fromStdString(body["row"][0]["row_image"]), QStringLiteral("template/10001/logo.png"));
        QCOMPARE(QString::fromStdString(body["row"][1]["row_image"]), QStringLiteral("template/10001/old.png"));
        // The editor's own line takes the stored name as well, so from now on it looks like a
        // stored picture and no longer points at the local file.
        QCOMPARE(fresh->templateRow->data.rowImage.value_or(QString()), QStringLiteral("template/10001/logo.png"));
        // The upload may still be running when saveTemplate() returns, so the storage is polled.
        QTRY_VERIFY(sb.cos().contains(QStringLiteral("template/10001/logo.png")));
        QVERIFY(!sb.cos().contains(QStringLiteral("template/10001/old.png")));
        QVERIFY(toasts.texts().contains(QStringLiteral("模板保存成功!")));
        // The new template received the id 191 and is listed under type 5, one of the two types it
        // was saved for, but not under type 6.
        QCOMPARE(idsOf(QCoro::waitFor(m.loadTemplateList(5))).last(), 191);
        QVERIFY(!idsOf(QCoro::waitFor(m.loadTemplateList(6))).contains(191));

        m.initTemplate(QCoro::waitFor(m.loadTemplateDetail(102)));
        // With an id set, the same call goes out as PUT.
        m.printTemplate.data.id = 102;
        m.templateRowList = {};
        QVERIFY(QCoro::waitFor(m.saveTemplate(QStringLiteral("A4销售单"), {4})) >= 0);
        const SandboxRequest *put = last(sb, QStringLiteral("PUT"), QStringLiteral("other/template/prt/list"));
        QVERIFY(put);
        QCOMPARE(put->jsonBody()["id"].get<int>(), 102);
    }

    // A refused save names and uploads nothing: the row keeps its file, so the
    // next save uploads it.
    void refusedSave() {
        TestSandbox sb;
        signInAdmin(sb);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shop.png"));
        QImage(8, 8, QImage::Format_RGB32).save(file);
        PrintModel &m = PrintModel::instance();
        m.initTemplate(QCoro::waitFor(m.loadTemplateDetail(101)));
        m.printTemplate.data.id.reset();
        auto fresh = pictureLine(file, QStringLiteral("shop.png"));
        m.templateRowList = {fresh};
        // The empty name is what gets refused, and a refusal is a negative code.
        QVERIFY(QCoro::waitFor(m.saveTemplate(QString(), {4})) < 0);
        QCOMPARE(fresh->templateRow->data.rowImage.value_or(QString()), file);
        // Gives a wrongly started upload time to arrive; the check that follows succeeds at its
        // first look if nothing is there.
        QTest::qWait(50);
        QTRY_VERIFY(!sb.cos().contains(QStringLiteral("template/10001/shop.png")));
        // The same line object is saved again under a proper name. This works because its local
        // path was left untouched.
        QVERIFY(QCoro::waitFor(m.saveTemplate(QStringLiteral("店铺"), {4})) >= 0);
        QTRY_VERIFY(sb.cos().contains(QStringLiteral("template/10001/shop.png")));
    }
};

KELVO_TEST_CLASS(TestPrintStore);
#include "tst_print_store.moc"
