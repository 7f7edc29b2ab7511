#include "support/test_registry.h"
#include "util/text_blocks.h"

#include <QTest>
#include <memory>
#include <string>

// Texts written into shared blocks must read, copy, change and go exactly as
// texts of their own do.
class TestTextBlocks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsFromUtf8_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("ascii, past eight bytes") << QByteArray("USB-cable 2m, box of 12");
        QTest::newRow("chinese") << QByteArray("螺丝M6×20 不锈钢");
        QTest::newRow("two-byte") << QByteArray("café ±5 µm");
        QTest::newRow("beyond the basic plane") << QByteArray("礼品🎁套装𠀀");
        QTest::newRow("a zero inside") << QByteArray("a\0b", 3);
        QTest::newRow("long, a block of its own") << QByteArray(2000, 'x');
        QTest::newRow("as long as a block may take") << QByteArray(TextBlocks::kBlockUnits / 8, 'y');
        // what no valid UTF-8 has: fromUtf8 says how it reads, and so do the blocks
        QTest::newRow("cut sequence") << QByteArray("ab\xE8\x9E");
        QTest::newRow("overlong") << QByteArray("\xC0\xAF and \xE0\x80\xAF");
        QTest::newRow("surrogate") << QByteArray("x\xED\xA0\x80y");
        QTest::newRow("past the last code point") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("stray continuation") << QByteArray("\x80\xBF");
    }
    void sameAsFromUtf8() {
        QFETCH(QByteArray, utf8);
        TextBlocks blocks;
        // a text made after others, in a block partly used
        (void)blocks.fromUtf8("前面的文本");
        const QString text = blocks.fromUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
        const QString expected = QString::fromUtf8(utf8);
        QCOMPARE(text, expected);
        QCOMPARE(text.isNull(), expected.isNull());
        // readers of the raw units find the text ended
        QCOMPARE(text.utf16()[text.size()], ushort(0));
    }

    // Texts fill block after block, outlive their writer, and a copy of the
    // writer writes blocks of its own.
    void manyTextsOutliveTheirBlocks() {
        QStringList texts;
        QStringList expected;
        {
            auto blocks = std::make_unique<TextBlocks>();
            TextBlocks other = *blocks;
            for (int i = 0; i < 5000; ++i) {
                const std::string s = "商品" + std::to_string(i) + (i % 7 ? "" : "🎁");
                texts.append((i % 2 ? other : *blocks).fromUtf8(s));
                expected.append(QString::fromStdString(s));
            }
        }
        QCOMPARE(texts, expected);
    }

    // A change to one text never shows in another of its block; the last
    // holder of a block may change its text in place.
    void changesStayWithTheirText() {
        TextBlocks blocks;
        QString a = blocks.fromUtf8("甲乙");
        const QString b = blocks.fromUtf8("丙丁");
        QString c = a;
        a.append(QStringLiteral("戊己庚辛"));
        a[0] = u'子';
        QCOMPARE(a, QStringLiteral("子乙戊己庚辛"));
        QCOMPARE(b, QStringLiteral("丙丁"));
        QCOMPARE(c, QStringLiteral("甲乙"));
        c.resize(1);
        QCOMPARE(c, QStringLiteral("甲"));
        QCOMPARE(b, QStringLiteral("丙丁"));

        // the last holder of a block, at its start and further in
        for (const int kept : {0, 1}) {
            QString last;
            {
                TextBlocks alone;
                const QString first = alone.fromUtf8("一");
                const QString second = alone.fromUtf8("二");
                last = kept == 0 ? first : second;
            }
            const QChar head = last.front();
            last.append(QString(3000, u'三'));
            QCOMPARE(last.size(), 3001);
            last.squeeze();
            last.reserve(10);
            QCOMPARE(last.size(), 3001);
            QCOMPARE(last.front(), head);
            QCOMPARE(last.back(), u'三');
            last.truncate(1);
            last.squeeze();
            QCOMPARE(last, QString(head));
        }
    }
};

KELVO_TEST_CLASS(TestTextBlocks);
#include "tst_text_blocks.moc"
