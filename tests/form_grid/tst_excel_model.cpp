/*
 * Exports rows through ExcelModel and reads the resulting workbooks back with XlsxSheet, so the
 * checks are on what a file holds and not on how it was built. The first tests go through
 * roundTrip and look at cell positions, kinds and styles. The last one takes the export with its
 * save dialog, where UiRecorder supplies the chosen path and records the tips, and ToastRecorder
 * catches the error text.
 */
#include "model/excel/excel_model.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "sandbox_xlsx.h"

#include <QDir>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {

QString tmpPath(const QString &name) { return QDir(qEnvironmentVariable("TMPDIR", QDir::tempPath())).filePath(name); }

// Every call writes the same path, so a new book overwrites the last one. The file is closed
// before reading, since buffered bytes might not be on disk yet. If it cannot be opened, a default
// sheet comes back.
XlsxSheet roundTrip(const ExcelModel::Rows &rows, const ExcelModel::RowStyle &style = {}) {
    const QString path = tmpPath("book.xlsx");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(ExcelModel::workbookBytes(rows, style));
    f.close();
    return XlsxSheet::read(path);
}

} // namespace

class TestExcelModel : public QObject {
    Q_OBJECT
private slots:
    void rowsOfDifferentLengths() {
        const XlsxSheet s = roundTrip({{QString("货品导入模板")},
                                       {"编号", "名称", "单位", "规格", "颜色", "尺码", "进价", "售价"},
                                       {"SY0001", 12, 59.5}});
        QVERIFY(s.ok);
        QCOMPARE(s.rowCount, 3);
        // Short rows are not padded to the widest one: row 2 reaches H, yet row 1 ends at A and
        // row 3 at C.
        QVERIFY(!s.at("B1"));
        QCOMPARE(s.at("H2")->value.toString(), QStringLiteral("售价"));
        QVERIFY(!s.at("D3"));
    }

    void kindsKept() {
        const XlsxSheet s = roundTrip({{QString()}, {"0001", qlonglong(12), 2.5, true, QVariant()}, {"后"}});
        QCOMPARE(s.rowCount, 3); // the blank line keeps its row
        QCOMPARE(s.at("A2")->kind, QStringLiteral("s"));
        // The leading zeros survive only because the text stays text; as a number the code would
        // read back as 1.
        QCOMPARE(s.at("A2")->value.toString(), QStringLiteral("0001"));
        QCOMPARE(s.at("B2")->kind, QStringLiteral("n"));
        QCOMPARE(s.at("B2")->value.toDouble(), 12.0);
        QCOMPARE(s.at("C2")->value.toDouble(), 2.5);
        QCOMPARE(s.at("D2")->kind, QStringLiteral("b"));
        // A null QVariant writes no cell, unlike an empty text cell.
        QVERIFY(!s.at("E2"));
        QCOMPARE(s.at("A3")->value.toString(), QStringLiteral("后"));
    }

    void rowStylesOnWrittenCellsOnly() {
        // Style keys are row indexes from 0, so 0 styles A1 and 2 styles the third row. Key 9 lies
        // past the four rows and must do no harm.
        const XlsxSheet s = roundTrip({{"标题"}, {"说明"}, {"编号", "名称"}, {"x", "y", "z"}},
                                      {{0, {.bold = true, .fontSize = 12}}, {2, {.bold = true, .fontColor = "FF1094E2"}},
                                       {9, {.bold = true}}});
        QVERIFY(s.boldStyles.contains(s.at("A1")->styleIndex));
        QVERIFY(s.boldStyles.contains(s.at("B3")->styleIndex));
        QVERIFY(!s.boldStyles.contains(s.at("A2")->styleIndex));
        QVERIFY(!s.boldStyles.contains(s.at("C4")->styleIndex));
        // Row 3 is styled but has two cells; the style must not create a third, even though row 4
        // reaches C.
        QVERIFY(!s.at("C3"));
    }

    void savedOrCancelled() {
        UiRecorder ui{false};
        ToastRecorder toasts;
        const QString path = tmpPath("客户导入模板.xlsx");
        // A file left by an earlier run would make the check after the cancelled export fail.
        QFile::remove(path);
        QCoro::waitFor(ExcelModel::exportExcelFile("客户导入模板.xlsx", {{"名称"}}));
        QVERIFY(!QFile::exists(path));
        QVERIFY(ui.tips.isEmpty());
        QVERIFY(toasts.texts().isEmpty());
        // The dialog offers the name, under its own title, for workbooks.
        QCOMPARE(ui.saveAsked.size(), 1);
        QCOMPARE(ui.saveAsked[0].suggestedName, QStringLiteral("客户导入模板.xlsx"));
        QCOMPARE(ui.saveAsked[0].title, QStringLiteral("客户导入模板.xlsx"));
        QCOMPARE(ui.saveAsked[0].mimeType, QString::fromLatin1(ExcelModel::kMimeType));

        // From here the dialog answers with a path, so the same export goes through to the file.
        ui.savePath = path;
        QCoro::waitFor(ExcelModel::exportExcelFile("客户导入模板.xlsx", {{"名称"}}));
        QVERIFY(QFile::exists(path));
        QCOMPARE(XlsxSheet::read(path).at("A1")->value.toString(), QStringLiteral("名称"));
        QCOMPARE(ui.tips, QStringList{QStringLiteral("|导出成功，文件存放到：\n") + path});

        // The folder does not exist, so the dialog succeeds and the write is what fails.
        ui.savePath = tmpPath("no/such/folder/x.xlsx");
        QCoro::waitFor(ExcelModel::exportExcelFile("x.xlsx", {{"名称"}}));
        QCOMPARE(toasts.texts().size(), 1);
        QVERIFY(toasts.texts()[0].startsWith(QStringLiteral("excel导出失败: ")));
        QCOMPARE(ui.tips.size(), 1); // no tips for a file that was not written
    }
};

KELVO_TEST_CLASS(TestExcelModel);
#include "tst_excel_model.moc"
