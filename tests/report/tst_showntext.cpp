// The one cut of a long name or value before it is shown.

#include "report/ShownText.h"

#include <QTest>

using namespace Linksmere;

namespace {

const QString Ellipsis(QChar(0x2026));
// U+1F3CC GOLFER, two UTF-16 code units.
const QString Golfer = QString::fromUcs4(U"\U0001F3CC");

} // namespace

class TestShownText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void CutsLongTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("short") << QStringLiteral("Pat Doe") << QStringLiteral("Pat Doe");
        QTest::newRow("exactly 1,000") << QString(1000, u'a') << QString(1000, u'a');
        QTest::newRow("1,001") << QString(1001, u'a') << QString(1000, u'a') + Ellipsis;
        QTest::newRow("a megabyte") << QString(1 << 20, u'b') << QString(1000, u'b') + Ellipsis;
        // The pair would be split by the cut: it goes whole, and the text is one unit shorter.
        QTest::newRow("surrogate pair straddling the cut")
            << QString(999, u'a') + Golfer + QStringLiteral("bc") << QString(999, u'a') + Ellipsis;
        QTest::newRow("surrogate pair ending at the cut")
            << QString(998, u'a') + Golfer + QStringLiteral("bc")
            << QString(998, u'a') + Golfer + Ellipsis;
        QTest::newRow("surrogate pair exactly at the end")
            << QString(998, u'a') + Golfer << QString(998, u'a') + Golfer;
        // A lone high surrogate before the cut is no pair: the cut keeps the thousandth unit.
        QTest::newRow("lone high surrogate at the cut")
            << QString(999, u'a') + QChar(0xD83C) + QStringLiteral("bc")
            << QString(999, u'a') + QChar(0xD83C) + Ellipsis;
    }

    void CutsLongTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ShownText(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestShownText)
#include "tst_showntext.moc"
