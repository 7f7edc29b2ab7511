/*
 * Searches the source tree line by line for colours written as literals and fails with a list of
 * file and line for each one found. hasLiteral decides for a single line and is tested by itself
 * on sample lines, then applied to the scanned folders. The tree is located through the
 * KELVO_SOURCE_DIR environment variable, without which the scan fails instead of passing with
 * nothing read.
 */
#include "support/test_registry.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// Screens and the widget kit name the theme's roles; a colour written out in
// them would not follow the dark look or the palette.
namespace colour_literals {

// Paths are relative to the source root, the same form the scan cuts its file paths down to.
const QStringList kScanned = {"src/forms", "src/pages", "src/widgets", "src/util/state_page"};
const QStringList kThemeFiles = {"src/widgets/theme_provider.h", "src/widgets/theme_provider.cpp"};

// A static local, so the expressions are built once and not for each of the many lines scanned.
const QList<QRegularExpression> &patterns() {
    static const QList<QRegularExpression> p = {
        QRegularExpression(QStringLiteral("QColor\\s*\\(\\s*0x")),
        QRegularExpression(QStringLiteral("QColor\\s*\\(\\s*\\d+\\s*,")),
        QRegularExpression(QStringLiteral("fromRgba?\\s*\\([^)]*0x")),
        QRegularExpression(QStringLiteral("pick\\s*\\(\\s*0x")),
        QRegularExpression(QStringLiteral("\"[^\"]*#[0-9A-Fa-f]{3,8}\\b")),
        QRegularExpression(QStringLiteral("\"[^\"]*rgba?\\s*\\(")),
    };
    return p;
}

// Trimming comes first so that an indented comment is skipped as well. Only a line that starts
// with the two slashes is passed over.
bool hasLiteral(const QString &line) {
    const QString code = line.trimmed();
    if (code.startsWith(QLatin1String("//")))
        return false;
    for (const auto &re : patterns())
        if (re.match(code).hasMatch())
            return true;
    return false;
}

} // namespace colour_literals

class TestColourLiterals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recognises_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("literal");
        QTest::newRow("hex QColor") << "p.setPen(QColor(0xFF999999));" << true;
        QTest::newRow("rgb QColor") << "p.setBrush(QColor(255, 255, 255, 40));" << true;
        QTest::newRow("fromRgba") << "c = QColor::fromRgba(ENV::isDark ? 0xFFC9C9C9 : 0xFF555555);" << true;
        QTest::newRow("pick") << "ThemeColor::pick(0xFFF8F8F8, 0xFF272727)" << true;
        QTest::newRow("style sheet") << "w->setStyleSheet(QStringLiteral(\"background:#DDDDDD\"));" << true;
        QTest::newRow("style sheet rgba") << "w->setStyleSheet(\"color: rgba(0,0,0,0.5)\");" << true;
        QTest::newRow("a role") << "p.setPen(KitColor::secondaryText());" << false;
        QTest::newRow("a named colour") << "QColor(Qt::white)" << false;
        // A hex number alone is no colour; it counts only inside a call such as QColor, fromRgb or
        // pick.
        QTest::newRow("a key mask") << "(event.nativeVirtualKey & 0xFF) == 0x21" << false;
        // The hash must be followed by three to eight hex digits, and here a percent sign follows.
        QTest::newRow("a hash tag") << "QStringLiteral(\"[#%1]\")" << false;
        QTest::newRow("a comment") << "// grey 0xFF999999, as QColor(0xFF999999)" << false;
    }
    void recognises() {
        QFETCH(QString, line);
        QFETCH(bool, literal);
        QCOMPARE(colour_literals::hasLiteral(line), literal);
    }

    void noColourLiteralOutsideTheTheme() {
        const QString root = qEnvironmentVariable("KELVO_SOURCE_DIR");
        QVERIFY2(!root.isEmpty() && QFile::exists(root + "/src"), "KELVO_SOURCE_DIR names no source tree");
        QStringList found;
        int files = 0;
        for (const QString &dir : colour_literals::kScanned) {
            QDirIterator it(root + "/" + dir, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // Cuts off the root and the slash after it, so the rest can match the theme file
                // names and reads short in the report.
                const QString rel = path.mid(root.size() + 1);
                if (colour_literals::kThemeFiles.contains(rel))
                    continue;
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                ++files;
                int n = 0;
                for (const QByteArray &line : f.readAll().split('\n')) {
                    // Raised before the check, so the reported line numbers start at 1 as in an
                    // editor.
                    ++n;
                    if (colour_literals::hasLiteral(QString::fromUtf8(line)))
                        found << QStringLiteral("%1:%2").arg(rel).arg(n);
                }
            }
        }
        // An empty result proves nothing if the folders were not found, so a plausible number of
        // files must have been read.
        QVERIFY(files > 100);
        QVERIFY2(found.isEmpty(), qPrintable("colour literals: " + found.join(", ")));
    }
};

KELVO_TEST_CLASS(TestColourLiterals);

#include "tst_colour_literals.moc"
