/*
 * Checks that a bill's pictures, the object store and the names recorded with the saved bill stay
 * in step through save, reload, edit and a failed upload. Each test signs in to its own sandbox,
 * saves through the bill model, then compares the model with what the sandbox holds. The order of
 * requests matters as much as the end state: files are stored first and the bill is sent after.
 */
#include "bill_save_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"

#include <QTest>

using namespace billtest;

namespace {

// Sorted, as attachInfo() is, so that lists from different sources compare by content and not by
// order.
QStringList namesOf(const QList<ImgData> &list) {
    QStringList names;
    for (const auto &img : list)
        names << img.name;
    names.sort();
    return names;
}

// Reads the names from the sandbox's stored bill, not from the model, so it shows what the service
// really received.
QStringList attachInfo(TestSandbox &sb, int billId) {
    QStringList names;
    const auto bill = storeOf(sb).find(billId);
    for (const auto &n : bill["attach_info"])
        names << QString::fromStdString(n.get<std::string>());
    names.sort();
    return names;
}

} // namespace

class TestBillAttachments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { setGarmentShop(); }

    // New pictures are in the store before the bill names them; a picture
    // taken away leaves the store once the bill no longer names it.
    void attachmentsFollowTheBill() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        BM bm;
        QCoro::waitFor(bm.newBillData(1));
        addSocks(bm);
        bm.attachList << newPicture(0xFFCC3333) << newPicture(0xFF33CC33);
        QVERIFY(QCoro::waitFor(bm.saveBill(0)));
        const int id = *bm.effectBill.id;
        const QStringList stored = attachObjects(sb);
        QCOMPARE(stored.size(), 2);
        for (const QString &name : stored)
            QVERIFY(name.startsWith(QStringLiteral("attach/10001/")));
        QCOMPARE(attachInfo(sb, id), stored);
        QCOMPARE(namesOf(bm.attachList), stored);
        // The service was asked only once the files were stored.
        const auto &requests = sb.server().requests();
        // Each index ends at the last matching request, and -1 means none was seen. The match is
        // by path alone, so the scan has to run before the draft below is loaded, because a load
        // asks for bill/info too.
        qsizetype signs = -1, save = -1;
        for (qsizetype i = 0; i < requests.size(); ++i) {
            if (requests[i].path == "other/cos/sign_list")
                signs = i;
            if (requests[i].path == "bill/info")
                save = i;
        }
        QVERIFY(signs >= 0 && signs < save);

        BM draft;
        QVERIFY(QCoro::waitFor(draft.loadBillInfo(id, 1)));
        QCOMPARE(namesOf(draft.attachList), stored);
        // A loaded attachment equals one built from its name alone.
        QCOMPARE(draft.attachList.first(), ImgData::fromName(draft.attachList.first().name));
        // The loaded list is also the baseline, so isChanged() starts out false.
        QCOMPARE(draft.originAttachList, draft.attachList);
        QVERIFY(!draft.isChanged());

        // Both names are copied now because the save rewrites attachList.
        const QString gone = draft.attachList.first().name;
        const QString kept = draft.attachList.last().name;
        // Removal is marked by an empty path while the entry stays in the list. With the new
        // picture the list has three entries, and the save brings it down to two: the kept one and
        // the new one.
        draft.attachList.first().path.clear(); // taken away by the user
        draft.attachList << newPicture(0xFF3333CC);
        QVERIFY(draft.isChanged());
        QVERIFY(QCoro::waitFor(draft.saveBill(0)));
        const QStringList now = attachObjects(sb);
        QCOMPARE(now.size(), 2);
        QVERIFY(!now.contains(gone));
        QVERIFY(now.contains(kept));
        QCOMPARE(attachInfo(sb, id), now);
        QCOMPARE(namesOf(draft.attachList), now);
    }

    // A picture that cannot be stored stops the save with a word, before the
    // service hears of the bill; the bill keeps its pictures to try again.
    void failedUploadStopsTheSave() {
        TestSandbox sb;
        signInAdmin(sb);
        UiRecorder dialogs;
        ToastRecorder toasts;
        BM bm;
        QCoro::waitFor(bm.newBillData(1));
        addSocks(bm);
        bm.attachList << newPicture();
        // A copy from before the save, to prove that the failure leaves the entry untouched.
        const ImgData picked = bm.attachList.first();
        // The refusal answers one request only, so the second save below gets a normal signature
        // without further setup.
        sb.server().answerNext("GET", "other/cos/sign_list", SandboxReply::refusal(QStringLiteral("签名服务暂不可用")));

        QVERIFY(!QCoro::waitFor(bm.saveBill(1, {.acName = QStringLiteral("进货入库")})));
        QCOMPARE(requestsTo(sb, "POST", "bill/info"), 0);
        QVERIFY(dialogs.shown.contains("tips:附件上传失败，单据没有保存，请检查网络后重试"));
        QCOMPARE(dialogs.shown.last(), QString("tips:附件上传失败，单据没有保存，请检查网络后重试"));
        QVERIFY(!bm.saved);
        QCOMPARE(bm.attachList, QList<ImgData>{picked});
        QVERIFY(attachObjects(sb).isEmpty());
        QVERIFY(storeOf(sb).stockMoves().isEmpty());

        // The same model is saved again with nothing re-added, so exactly one stored object shows
        // that the failed try left no duplicate.
        QVERIFY(QCoro::waitFor(bm.saveBill(1, {.acName = QStringLiteral("进货入库")})));
        QCOMPARE(attachObjects(sb).size(), 1);
        QCOMPARE(attachInfo(sb, *bm.effectBill.id), attachObjects(sb));
    }
};

KELVO_TEST_CLASS(TestBillAttachments);
#include "tst_bill_attach.moc"
