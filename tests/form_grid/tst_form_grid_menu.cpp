/*
 * Drives a form grid's right-click menu and column dialog with simulated mouse, key and
 * input-method events, then checks the live columns, the stored layout and the exported workbook.
 * Small helpers find widgets by object name, so the tests depend on those names as well as on the
 * visible texts. Most tests open a form over a sandbox, wait for its first rows, open the menu and
 * act on an entry. Menu, dialog and requests may need turns of the event loop, so steps that
 * depend on them poll before going on. One presenter, installed for the whole run, supplies the
 * file dialog the export test fills in.
 */
#include "form_grid_fixture.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/text_editor.h"
#include "widgets/grid/form_grid/form_grid_config_dialog.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "sandbox_xlsx.h"
#include "widgets/grid/mosra_grid/helper/filter_helper.h"
#include "widgets/media/widget_ui_presenter.h"

#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QToolTip>

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

using namespace formgrid;

namespace {

// Reads only icon buttons whose text widget is a QLabel, in child order; an entry a form adds as a
// bare label is left out. Without a card the list is empty, so a menu that was never built
// compares as no entries instead of crashing.
QStringList menuTexts(FormGridController *c) {
    QStringList out;
    if (!c->menuSheet()->card())
        return out;
    for (auto *b : c->menuSheet()->card()->findChildren<ExIconButton *>())
        if (auto *l = qobject_cast<QLabel *>(b->textWidget()))
            out.append(l->text());
    return out;
}

// The short wait runs the event loop, so work queued by the click can happen before the caller
// looks at the result.
void press(QWidget *w) {
    drive::click(w, Qt::LeftButton, {}, w->rect().center());
    QTest::qWait(5);
}

// Finds the button by an object name equal to its text. A failed QVERIFY here returns from this
// helper only; the calling test runs on with the failure recorded.
void pressMenu(FormGridController *c, const QString &text) {
    QWidget *card = c->menuSheet()->card();
    QVERIFY(card);
    auto *b = card->findChild<ExIconButton *>(text);
    QVERIFY(b);
    press(b);
}

// Looks under the topmost modal route only, up to 200 times with 5 ms between tries, so about a
// second at least before it gives up with null. Callers check for null before using the dialog.
FormGridConfigDialog *openDialog() {
    for (int i = 0; i < 200; ++i) {
        if (ModalRoute *top = ModalRoute::top())
            if (auto *d = top->findChild<FormGridConfigDialog *>())
                return d;
        QTest::qWait(5);
    }
    return nullptr;
}

// The line for "price" is the widget named "line_price". A column the dialog doesn't list gives
// null, so callers that use the result directly must name a listed one.
QWidget *lineOf(FormGridConfigDialog *d, const QString &field) {
    return d->findChild<QWidget *>(QStringLiteral("line_") + field);
}

// Replaces the whole text the way a user would: select all, delete, then one character at a time.
// For "宽abc" the first character is committed by the input method and the other three arrive as
// key clicks.
void typeInto(TextEditor *e, const QString &text) {
    QLineEdit *field = e->field();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClicks(field, QString(ch));
            continue;
        }
        // Chinese comes through the input method
        QInputMethodEvent commit;
        commit.setCommitString(QString(ch));
        QApplication::sendEvent(field, &commit);
    }
}

// Clicks the box, so it flips the present state rather than setting one; what the tick results in
// depends on how the column stood before.
void tick(QWidget *line, const char *name) {
    auto *box = line->findChild<ExCheckBox *>(QString::fromLatin1(name));
    QVERIFY(box);
    press(box->box());
}

} // namespace

class TestFormGridMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Static because the service keeps using the presenter after this function returns;
        // cleanupTestCase takes it out again before static objects are destroyed.
        static WidgetUiPresenter dialogs;
        UiService::setPresenter(&dialogs);
    }
    void cleanupTestCase() { UiService::setPresenter(nullptr); }

    void rightClickOnRow() {
        Sandbox s;
        int built = 0;
        Form f({.classId = 1, .rowMenu = [&](const MosraRowPtr &) -> QList<QWidget *> {
                    ++built;
                    return {new QLabel("复制货品")};
                }});
        QVERIFY(f.waitRows(50));
        f.click("name", 3, Qt::RightButton);
        QTRY_VERIFY(f.controller->menuSheet()->isShown());
        QCOMPARE(built, 1);
        QVERIFY(f.controller->rows()[3]->checked);
        QCOMPARE(f.sm().currentCellPosition()->rowIdx, 3);
        QCOMPARE(f.sm().currentColumn()->field, QStringLiteral("name"));
        // The form's own 复制货品 is a plain QLabel and not an icon button, so menuTexts doesn't
        // report it.
        QCOMPARE(menuTexts(f.controller), (QStringList{"刷新数据", "列配置", "导出excel", "复合筛选"}));
        QVERIFY(f.controller->menuSheet()->card()->findChild<QLabel *>()); // the form's entry
        // the filter row switches on, and the next menu offers to close it
        pressMenu(f.controller, "复合筛选");
        QVERIFY(!f.controller->menuSheet()->isShown());
        QVERIFY(f.sm().showColumnFilter());
        // Opens the menu again without a mouse click; its last entry must follow the filter row's
        // new state.
        f.controller->onRightClickGrid({});
        QCOMPARE(menuTexts(f.controller).last(), QStringLiteral("关闭筛选"));
    }

    void normalModeHasNoRefresh() {
        Sandbox s;
        Form f({.classId = 1, .mode = MosraGridMode::normal});
        QVERIFY(f.waitRows(50));
        f.controller->onRightClickGrid({});
        QCOMPARE(menuTexts(f.controller), (QStringList{"列配置", "导出excel", "复合筛选"}));
    }

    // A second page is loaded first, so the refresh starts from 100 rows and a scrolled view, and
    // has both to reset.
    void refreshFromMenu() {
        Sandbox s;
        Form f({.classId = 1});
        QVERIFY(f.waitRows(50));
        f.scrollToEnd();
        QVERIFY(f.waitRows(100));
        f.controller->onRightClickGrid({});
        pressMenu(f.controller, "刷新数据");
        // Counts requests for page 1 only, since scrolling has also asked for page 2. The opening
        // load gives one and the refresh the second, hence the 2 awaited below.
        auto firstPages = [&] {
            int n = 0;
            for (const auto &r : s.sb.server().requests())
                n += r.path == "base/goods/page" && r.queryValue("page") == "1";
            return n;
        };
        QTRY_COMPARE(firstPages(), 2);
        QVERIFY(f.waitIdle());
        QSet<QString> codes;
        for (const auto &r : f.sm().refRows().originalRef())
            codes.insert(text(r, "code"));
        // A set drops repeats: had 50 old rows stayed beside the same 50 fetched again, there
        // would be 50 codes against a length of 100.
        QCOMPARE(int(codes.size()), int(f.sm().refRows().originalLength()));
        QCOMPARE(f.controller->rows().first()->cell(kFormGridRowNumberField)->value().toInt(), 1);
        QCOMPARE(f.sm().scroll()->verticalOffset(), 0.0);
        QVERIFY(f.sm().currentCell());
    }

    // Every setting made in the dialog comes back after a restart of the form.
    void savedLayoutSurvivesRestart() {
        // The sandbox outlives both forms, while the inner block destroys the first form before
        // the second is built. What the second one shows of the changes must therefore come from
        // the store.
        Sandbox s;
        {
            Form f({.classId = 1, .groups = {MosraColumnGroup::make({.title = "价格", .fields = {"price"}})}});
            QVERIFY(f.waitRows(50));
            f.controller->onRightClickGrid({});
            pressMenu(f.controller, "列配置");
            FormGridConfigDialog *d = openDialog();
            QVERIFY(d);
            // only the form's own columns are listed
            QStringList listed;
            for (const auto &c : d->listed())
                listed.append(c->field);
            QCOMPARE(listed, (QStringList{"code", "name", "price", "qty"}));
            // the title field holds the column's own title; the group's stands before it
            auto *priceTitle = lineOf(d, "price")->findChild<TextEditor *>("title");
            QCOMPARE(priceTitle->text(), QStringLiteral("单价"));
            typeInto(priceTitle, "零售价");
            // The live column changes while the dialog is still open, before save is pressed;
            // saving is what the restart below depends on.
            QCOMPARE(f.column("price")->title, QStringLiteral("零售价"));
            // an unparsable width is refused, the column keeps its width
            auto *nameWidth = lineOf(d, "name")->findChild<TextEditor *>("width");
            typeInto(nameWidth, "宽abc");
            // Typing first emptied the field and then entered a non-number; neither may have left
            // a different width behind.
            QCOMPARE(f.column("name")->width, 140.0);
            typeInto(nameWidth, "180");
            QCOMPARE(f.column("name")->width, 180.0);
            press(lineOf(d, "qty")->findChild<ExIconButton *>("align2"));
            QCOMPARE(f.column("qty")->textAlign, MosraColumnTextAlign::right);
            tick(lineOf(d, "code"), "show");
            QVERIFY(f.column("code")->hide);
            tick(lineOf(d, "qty"), "print");
            QVERIFY(!f.column("qty")->print);
            tick(lineOf(d, "name"), "lock");
            QCOMPARE(f.column("name")->frozen, MosraColumnFrozen::start);
            QVERIFY(f.column("name")->print); // locking leaves printing alone
            press(d->findChild<SaveAndCancel *>()->saveButton());
            // The dialog must be gone before the block ends and takes the form with it.
            QTRY_VERIFY(!ModalRoute::top());
        }
        const auto stored = SpUtil::getObject("goods_list_form");
        QVERIFY(stored);
        QCOMPARE((*stored)["price"]["title"].get<std::string>(), std::string("零售价"));
        QVERIFY((*stored)["name"]["width"].is_number_float());
        // One match for each of the four listed columns, so untouched ones are stored too. The
        // quotes in the pattern keep longer keys that merely end in "align" from counting.
        QCOMPARE(QString::fromStdString(stored->dump()).count("\"align\""), 4);

        Form again({.classId = 1, .groups = {MosraColumnGroup::make({.title = "价格", .fields = {"price"}})}});
        QVERIFY(again.waitRows(50));
        QCOMPARE(again.column("price")->title, QStringLiteral("零售价"));
        QCOMPARE(again.column("name")->width, 180.0);
        QCOMPARE(again.column("name")->frozen, MosraColumnFrozen::start);
        QCOMPARE(again.column("qty")->textAlign, MosraColumnTextAlign::right);
        QVERIFY(!again.column("qty")->print);
        QVERIFY(again.column("code")->hide);
        QCOMPARE(again.pos("code"), -1); // hidden when the form opens
    }

    // The row-number title is the column dialog's button, with its tooltip.
    void rowNumberTitleOpensTheColumnDialog() {
        Sandbox s;
        Form f({.classId = 1});
        QVERIFY(f.waitRows(50));
        const QRectF title = *f.view()->titleRect(*f.column(kFormGridRowNumberField));
        // The height is taken from the column height, measured from the title's top, rather than
        // from the middle of the rectangle. The tooltip and the click use this same point.
        const QPoint at = QPointF(title.center().x(), title.top() + f.sm().columnHeight() / 2).toPoint();
        QHelpEvent help(QEvent::ToolTip, at, f.view()->mapToGlobal(at));
        QCoreApplication::sendEvent(f.view(), &help);
        QCOMPARE(QToolTip::text(), QStringLiteral("列配置"));
        drive::click(f.view(), Qt::LeftButton, {}, at);
        FormGridConfigDialog *d = openDialog();
        QVERIFY(d);
        QCOMPARE(int(d->listed().size()), 4);
    }

    void saveWithoutChangesStoresNothing() {
        Sandbox s;
        // An entry left under this key would make the final check fail even though this save wrote
        // nothing.
        SpUtil::remove("att_list_form");
        Form f({.classId = 1, .key = "att_list_form"});
        QVERIFY(f.waitRows(50));
        // The task is held, not awaited: it finishes only once the dialog is answered, so waiting
        // for it before pressing save would never end. Its false result reports that nothing
        // changed.
        auto task = f.controller->configGridColumnData();
        FormGridConfigDialog *d = openDialog();
        QVERIFY(d);
        press(d->findChild<SaveAndCancel *>()->saveButton());
        QVERIFY(!QCoro::waitFor(std::move(task)));
        QVERIFY(!SpUtil::getObject("att_list_form"));
    }

    void billGridAndPrintOffers_data() {
        QTest::addColumn<bool>("bill");
        QTest::addColumn<bool>("printOnly");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("list") << false << false << QStringList{"show", "print", "lock"};
        QTest::newRow("bill") << true << false << QStringList{};
        QTest::newRow("print preview") << false << true << QStringList{"print"};
    }
    // Builds the dialog directly, with no form or modal route, since its child widgets can be
    // found without being shown. The comparison covers the order of the boxes as well as their
    // names; the width field is expected in each of the three cases.
    void billGridAndPrintOffers() {
        QFETCH(bool, bill);
        QFETCH(bool, printOnly);
        QFETCH(QStringList, boxes);
        auto columns = goodsColumns();
        FormGridConfigDialog d(*columns, nullptr, printOnly, bill);
        QStringList got;
        for (auto *b : lineOf(&d, "code")->findChildren<ExCheckBox *>())
            got.append(b->objectName());
        QCOMPARE(got, boxes);
        QVERIFY(lineOf(&d, "code")->findChild<TextEditor *>("width"));
    }

    // The workbook holds what the grid shows: masked prices stay "***", filters and hidden columns apply.
    void exportWhatIsShown() {
        Sandbox s;
        Form f({.classId = 1, .maskPrice = true});
        QVERIFY(f.waitRows(50));
        f.sm().setFilterWithFilterRows({FilterHelper::createFilterRow({.columnField = "name", .filterValue = "衬衫"})});
        // Hides the very column the filter works on: the filter must go on choosing rows although
        // the column itself is not exported.
        f.controller->showOrHideColumn("name", false);
        f.settle();
        const QString path = QDir(qEnvironmentVariable("TMPDIR", QDir::tempPath())).filePath("grid_export.xlsx");
        // The test later waits for this file to exist; one left from an earlier run would end that
        // wait at once.
        QFile::remove(path);
        f.controller->onRightClickGrid({});
        pressMenu(f.controller, "导出excel");
        QFileDialog *dialog = nullptr;
        // The inner parentheses hold an assignment, repeated on each try until the presenter has a
        // dialog, so the pointer is set once the check passes.
        QTRY_VERIFY((dialog = WidgetUiPresenter::current()));
        QCOMPARE(dialog->selectedFiles().value(0).section('/', -1), QStringLiteral("grid_export.xlsx"));
        // Titled with the name and offering workbooks only.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("grid_export.xlsx"));
        QVERIFY2(dialog->selectedNameFilter().contains("*.xlsx"), qPrintable(dialog->selectedNameFilter()));
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(name);
        name->setText(path);
        dialog->selectFile(path);
        // QFileDialog declares accept() protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(QFile::exists(path));
        QTRY_VERIFY(ModalRoute::top()); // the tips naming the place
        const XlsxSheet sheet = XlsxSheet::read(path);
        QVERIFY(sheet.ok);
        // blank line, header, the shirts, blank line (blank lines hold no cell)
        const int shirts = s.namedAmongFirst(kTopsClass, 50, QStringLiteral("衬衫"));
        // With 10 shirts the header is in row 2 and the shirts in rows 3 to 12, which gives 12;
        // the closing blank line adds nothing.
        QCOMPARE(sheet.rowCount, shirts + 2);
        QVERIFY(!sheet.at("A1"));
        QCOMPARE(sheet.at("A2")->value.toString(), QStringLiteral("编号"));
        // Price moves up to column B because the hidden name leaves no gap. The row number isn't
        // exported either, so the code comes first and column D stays empty.
        QCOMPARE(sheet.at("B2")->value.toString(), QStringLiteral("单价"));
        QCOMPARE(sheet.at("C2")->value.toString(), QStringLiteral("库存"));
        QVERIFY(!sheet.at("D2"));
        const auto rows = f.controller->rows();
        QCOMPARE(rows.size(), shirts);
        for (int i = 0; i < rows.size(); ++i) {
            // Grid row 0 is sheet row 3, after the blank line and the header.
            const QString n = QString::number(i + 3);
            QVERIFY(sheet.at("A" + n) && sheet.at("C" + n));
            QCOMPARE(sheet.at("A" + n)->kind, QStringLiteral("s"));
            QCOMPARE(sheet.at("A" + n)->value.toString(), text(rows[i], "code"));
            QVERIFY2(sheet.at("B" + n), qPrintable(QStringList(sheet.cells.keys()).join(",")));
            QCOMPARE(sheet.at("B" + n)->value.toString(), QStringLiteral("***"));
            // Stock must stay a number in the workbook, while codes and masked prices are read
            // back as text.
            QCOMPARE(sheet.at("C" + n)->kind, QStringLiteral("n"));
            QCOMPARE(sheet.at("C" + n)->value.toInt(), rows[i]->cell("qty")->value().toInt());
        }
        QByteArray bytes;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
        }
        // no price the mask hides is written anywhere
        for (const Json &r : s.rows(kTopsClass).mid(0, 50))
            if (QString::fromStdString(r.value("name", std::string())).contains(QStringLiteral("衬衫")))
                QVERIFY(!bytes.contains("<v>" + QByteArray::number(r.value("price", 0.0)) + "</v>"));
    }

    // This class yields no rows, so the test waits for idle instead of a row count. The export
    // must stop with exactly one toast, before any file dialog opens.
    void exportOfNothing() {
        Sandbox s;
        Form f({.classId = 9});
        QVERIFY(f.waitIdle());
        f.controller->exportExcel();
        QCOMPARE(s.toasts.texts(), QStringList{"数据为空，无法导出"});
        QVERIFY(!WidgetUiPresenter::current());
    }
};

KELVO_TEST_CLASS(TestFormGridMenu);
#include "tst_form_grid_menu.moc"
