// A run in German: every window and box, opened as a user opens them, shows no English word
// of the program's texts (names and file names aside), numbers with a decimal comma, and no
// access key twice in one window; Qt's own dialogs speak German too.

#include "WindowFixture.h"

#include "report/Report.h"
#include "ui/About.h"
#include "ui/Boxes.h"
#include "ui/Course.h"
#include "ui/Main.h"
#include "ui/NewCourse.h"
#include "ui/NewRound.h"
#include "ui/Notes.h"
#include "ui/Translations.h"
#include "ui/Trend.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

using namespace Linksmere;
using namespace Linksmere::Testing;

namespace {

// The fixture's players and courses: names are shown as they are in any language.
const QStringList Names{
    QStringLiteral("Greta Vogt"),     QStringLiteral("Jörg Maier"),
    QStringLiteral("Gut Lärchenhof"), QStringLiteral("Seeblick"),
    QStringLiteral("Am Alten Forst"), QStringLiteral("Hofgut Kranich"),
};

// Splits a text into runs of at least two letters. An access key mark splits a word too:
// "S&pieler" gives only "pieler", as the single S is dropped. Catalogue and screen texts pass
// through the same splitting, so their words stay comparable.
QStringList Words(QString text)
{
    // File names, paths and the CSV column names are the same in every language.
    static const QRegularExpression kept(
        QStringLiteral("\\b\\w+\\.(ini|csv|pdf)\\b|file://|(/[\\w.+-]+)+|Player, Date, "
                       "Course|\\bLinksmere\\b"));
    // Removed before the split, as "rounds.csv" would otherwise give the words "rounds" and "csv".
    text.remove(kept);
    static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
    QStringList words;
    for (const QRegularExpressionMatch& match : word.globalMatch(text))
        words << match.captured();
    return words;
}

// The words of the program's English texts that no German text uses: one of them on the
// screen is a text left in English. A German text the same as its English one tells nothing
// (it may be one left untranslated); the few words German takes as they are, and that no other
// German text uses, are named here.
QSet<QString> EnglishOnlyWords()
{
    QFile file(QStringLiteral(LINKSMERE_TS_DE));
    // An empty set would make the search for English words find nothing and pass, so
    // initTestCase() checks that the set holds a known word.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> english;
    // The set starts with these words, so the subtraction at the end removes them even if no
    // differing translation uses them.
    QSet<QString> german{QStringLiteral("OK"), QStringLiteral("Diff"), QStringLiteral("Zoom"),
                         QStringLiteral("optional")};
    QXmlStreamReader xml(&file);
    QString source;
    // Broken XML ends the loop as well, since atEnd() is also true after an error; the words read
    // up to then are kept.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source")) {
            // Kept for the translation element that follows it in the same message of a Qt
            // translation file.
            source = xml.readElementText();
            for (const QString& w : Words(source))
                english.insert(w);
        } else if (xml.name() == QLatin1String("translation")) {
            const QString translation = xml.readElementText();
            if (translation == source)
                continue;
            for (const QString& w : Words(translation))
                german.insert(w);
        }
    }
    // With the source "Player" and the translation "Spieler", "Player" stays in the set. A word
    // that also occurs in some differing translation drops out, even if it is English there.
    return english.subtract(german);
}

// Reads the model rather than the view, so rows scrolled out of sight are covered too.
void AddModelTexts(const QAbstractItemModel* model, QStringList& texts)
{
    for (int column = 0; column < model->columnCount(); ++column)
        texts << model->headerData(column, Qt::Horizontal).toString();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // A role the model has no data for gives an empty string, which WindowTexts() removes
            // at the end.
            for (int role :
                 {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleDescriptionRole)})
                texts << index.data(role).toString();
        }
    }
}

void AddActionTexts(const QWidget* widget, QStringList& texts)
{
    // An action without a tooltip of its own returns one made from its text, so the same words may
    // be listed twice. That does not matter for a search for faults.
    for (const QAction* action : widget->actions())
        texts << action->text() << action->toolTip();
}

// Every text the window and its controls show a user or tell a screen reader.
QStringList WindowTexts(QWidget* window)
{
    QStringList texts{window->windowTitle()};
    AddActionTexts(window, texts);
    // The search goes through all levels and includes hidden widgets, so pages of a tab control
    // that are not in front are checked as well.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren() leaves out the window itself, whose tooltip and accessible texts count too.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        AddActionTexts(w, texts);
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w))
            texts << group->title();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            texts << edit->text() << edit->placeholderText();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            texts << memo->toPlainText();
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Reads the whole list, not just the entry on show, as a user sees the others on
            // opening it.
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i) << tabs->tabToolTip(i);
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model())
            AddModelTexts(view->model(), texts);
    }
    texts.removeAll(QString());
    return texts;
}

// The texts' faults in German: English words and numbers with a decimal point.
QStringList Faults(const QStringList& texts, const QSet<QString>& englishOnly)
{
    static const QRegularExpression pointNumber(QStringLiteral("\\d\\.\\d"));
    // A version is no decimal number.
    static const QRegularExpression version(QStringLiteral("Version \\d+(\\.\\d+)+"));
    QStringList faults;
    // Works on a copy, because names and versions are cut out before the checks.
    for (QString text : texts) {
        // The sign holds no letters, so a name adds no words, and the words on either side of it
        // don't run together.
        for (const QString& name : Names)
            text.replace(name, QStringLiteral("#"));
        // Has to come before the check for decimal points: "Version 1.2.3" contains "1.2", which
        // would count as a number.
        text.remove(version);
        QStringList english;
        for (const QString& w : Words(text)) {
            if (englishOnly.contains(w))
                english << w;
        }
        // Filling both places in one call keeps a "%1" or "%2" inside the text from being taken
        // for a place marker.
        if (!english.isEmpty())
            faults << QStringLiteral("English (%1): %2").arg(english.join(QLatin1Char(' ')), text);
        // A digit, a point and a digit are enough: "72.4" is a fault and "72,4" is not. One text
        // can be listed for both kinds of fault.
        if (text.contains(pointNumber))
            faults << QStringLiteral("decimal point: ") + text;
    }
    return faults;
}

// Takes the character after the mark in lower case, as Alt does not tell the cases apart: "&Ja"
// gives "j". Repeats are kept, because WindowSpeaksGerman() finds clashes by counting them.
QStringList KeysOf(const QStringList& texts)
{
    static const QRegularExpression key(QStringLiteral("&([^&])"));
    QStringList keys;
    for (const QString& text : texts) {
        for (const QRegularExpressionMatch& match : key.globalMatch(text))
            keys << match.captured(1).toLower();
    }
    return keys;
}

// Leaves out the tooltips that AddActionTexts() takes along, as only the text of an action carries
// its access key.
QStringList ActionTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QAction* action : widget.actions())
        texts << action->text();
    return texts;
}

// The access keys Alt reaches in the window, and then those of each of its menus: each list
// in lower case, a key as often as it is marked.
QList<QStringList> AccessKeys(QWidget* window)
{
    // Menu bar, buttons, labels and tabs are gathered in one list because they answer to Alt in
    // the same window and so compete for the same keys.
    QStringList texts;
    for (const QMenuBar* bar : window->findChildren<QMenuBar*>())
        texts << ActionTexts(*bar);
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        // A mark in a label works as an access key only if the label has a buddy to pass the focus
        // to.
        if (label->buddy())
            texts << label->text();
    }
    for (const QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    }
    // Each menu gets a list of its own: its keys count only while it is open, so two menus may use
    // the same letter.
    QList<QStringList> keys{KeysOf(texts)};
    for (const QMenu* menu : window->findChildren<QMenu*>())
        keys << KeysOf(ActionTexts(*menu));
    return keys;
}

// Labels whose text runs under another control: a longer German text than the English one
// the layout was made for.
QStringList Overlaps(QWidget* window)
{
    QStringList overlaps;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        // A label that wraps grows downwards instead of to the right, so its width on one line
        // says nothing about an overlap.
        if (!label->isVisible() || label->wordWrap() || !label->parentWidget())
            continue;
        // Uses the width the text needs, not the width of the label. A label at x 10 whose text is
        // 120 wide covers 10 to 129, and so reaches a control that starts at 100 beside it.
        const QRect needed(label->pos(),
                           QSize(label->fontMetrics().boundingRect(label->text()).width(), 1));
        for (const QWidget* other :
             label->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // The strip is one pixel high and is moved to the middle of the label, so only
            // controls that cross that line count, not those just above or below. Both rectangles
            // are in the parent's coordinates, which is why only its direct children are compared.
            if (other != label && other->isVisible() && !qobject_cast<const QLabel*>(other) &&
                needed.translated(0, label->height() / 2).intersects(other->geometry()))
                overlaps << label->text() + QStringLiteral(" / ") + other->objectName();
        }
    }
    return overlaps;
}

using Opener = std::function<QWidget*()>;
using UserAction = std::function<void()>;

} // namespace

// Each test opens the forms anew through F and passes the texts it finds to Faults(). What the
// tests share is the German default locale, the installed translation and the word set, all
// prepared once in initTestCase().
class TestGerman : public QObject
{
    Q_OBJECT

    WindowFixture F;
    // Filled once in initTestCase() and only read afterwards.
    QSet<QString> EnglishOnly;

    // Puts the fixture files in place before the forms open, then picks the player with a click,
    // as a user would. The label check at the end shows that the click reached the right one.
    void OpenWith(const QString& player)
    {
        QVERIFY(F.UsePlayers(QStringLiteral("../german/players.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("../german/courses.ini")));
        F.Open();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        ClickPlayer(static_cast<int>(ListEntries().indexOf(player)));
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), player);
    }

private Q_SLOTS:
    void initTestCase()
    {
        F.InitTestCase();
        // Comes before InstallTranslations(), because a default-constructed QLocale is a copy of
        // the default set here.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        InstallTranslations(QLocale());
        // The program's own catalogue, embedded, is in use.
        QCOMPARE(QCoreApplication::translate("Boxes", "&Yes"), QStringLiteral("&Ja"));
        EnglishOnly = EnglishOnlyWords();
        // Guards against a catalogue that could not be read: with an empty set the window tests
        // would find no English at all.
        QVERIFY(EnglishOnly.contains(QStringLiteral("Player")));
    }
    void init() { F.Init(); }
    void cleanup() { F.Cleanup(); }

    void WindowSpeaksGerman_data()
    {
        QTest::addColumn<QString>("player");
        QTest::addColumn<Opener>("open");

        // The rows rely on the order of Names: the first player has enough rounds for an index,
        // the second too few. Reordering that list changes what is tested.
        const QString many = Names[0];
        const QString few = Names[1];
        const Opener main = [] { return static_cast<QWidget*>(MainForm); };
        const Opener courses = [] {
            CourseForm->show();
            return static_cast<QWidget*>(CourseForm);
        };
        const Opener newCourse = [] {
            NewCourseForm->show();
            return static_cast<QWidget*>(NewCourseForm);
        };
        const Opener newRound = [] {
            NewRoundForm->show();
            return static_cast<QWidget*>(NewRoundForm);
        };
        const Opener notes = [] {
            NotesForm->show();
            return static_cast<QWidget*>(NotesForm);
        };
        const Opener trend = [] {
            ShowTrendForm();
            return static_cast<QWidget*>(TrendForm);
        };
        const Opener about = [] {
            // Made here, unlike the other forms, which exist already. The main form is its parent
            // and deletes it.
            auto* form = new TAboutForm(MainForm);
            form->show();
            return static_cast<QWidget*>(form);
        };
        QTest::newRow("main window, index") << many << main;
        QTest::newRow("main window, too few rounds") << few << main;
        QTest::newRow("course list") << many << courses;
        QTest::newRow("new course") << many << newCourse;
        QTest::newRow("new round") << many << newRound;
        QTest::newRow("notes") << many << notes;
        QTest::newRow("trend, index") << many << trend;
        QTest::newRow("trend, too few rounds") << few << trend;
        QTest::newRow("about") << many << about;
    }
    void WindowSpeaksGerman()
    {
        QFETCH(QString, player);
        QFETCH(Opener, open);
        // The player is chosen first, so that a window that depends on the player opens with the
        // right one.
        OpenWith(player);
        QWidget* window = open();
        QVERIFY(window && window->isVisible());

        const QStringList texts = WindowTexts(window);
        const QStringList faults = Faults(texts, EnglishOnly);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

        const QStringList overlaps = Overlaps(window);
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QLatin1Char('\n'))));

        // Clashes are looked for within one list at a time. With the keys n, d, n, removing
        // duplicates leaves two of three, and the message shows the full list.
        for (const QStringList& marked : AccessKeys(window)) {
            QStringList keys = marked;
            keys.removeDuplicates();
            QVERIFY2(keys.size() == marked.size(), qPrintable(marked.join(QLatin1Char(' '))));
        }
    }

    void NumbersInGermanForm()
    {
        // Needs the player with enough rounds, as the label is expected to show an index.
        OpenWith(Names[0]);
        // A course rating and the index.
        QCOMPARE(Cell(1, Data::RoundColumn::Rating), QStringLiteral("72,4"));
        // The pattern is anchored at both ends, so the label may hold nothing more than the
        // caption and a number with one digit after the comma.
        QVERIFY2(Child<QLabel>(MainForm, "HandicapLabel")
                     ->text()
                     .contains(QRegularExpression(QStringLiteral("^USGA-Handicap: \\d+,\\d$"))),
                 qPrintable(Child<QLabel>(MainForm, "HandicapLabel")->text()));
    }

    void BoxesSpeakGerman_data()
    {
        QTest::addColumn<UserAction>("press");
        QTest::addColumn<QString>("caption");

        // Nothing to press: this box comes from loading the rounds, which BoxesSpeakGerman() does
        // when no box has appeared.
        QTest::newRow("missing course") << UserAction([] {}) << QStringLiteral("Fehler");
        QTest::newRow("delete player") << UserAction([] {
            QTest::mouseClick(Child<QPushButton>(MainForm, "DeletePlayerButton"), Qt::LeftButton);
        }) << QStringLiteral("Bestätigen");
        QTest::newRow("new player") << UserAction([] {
            QTest::mouseClick(Child<QPushButton>(MainForm, "NewPlayerButton"), Qt::LeftButton);
        }) << QStringLiteral("Neuen Spieler anlegen");
        QTest::newRow("delete round") << UserAction([] {
            // Chooses a round first, so that there is one to ask about.
            ClickGridRow(0);
            QTest::mouseClick(Child<QPushButton>(MainForm, "DeleteRoundButton"), Qt::LeftButton);
        }) << QStringLiteral("Bestätigen");
        QTest::newRow("delete course") << UserAction([] {
            CourseForm->show();
            QTest::mouseClick(Child<QPushButton>(CourseForm, "DeleteButton"), Qt::LeftButton);
        }) << QStringLiteral("Bestätigen");
    }
    void BoxesSpeakGerman()
    {
        QFETCH(UserAction, press);
        QFETCH(QString, caption);
        OpenWith(Names[0]);
        // Opening the player may already have recorded boxes; without this the check could look at
        // one of those instead of the one the action brings up.
        F.Boxes->Clear();
        press();
        // The round on the missing course tells of it whenever the player is shown.
        if (F.Boxes->Boxes.isEmpty())
            MainForm->LoadRounds(Names[0]);
        QVERIFY(!F.Boxes->Boxes.isEmpty());
        // Should an action show no box, the one from LoadRounds() stands here with the caption
        // "Fehler", and the caption check fails for the rows that expect another.
        const Boxes::Shown& box = F.Boxes->Boxes.last();
        QCOMPARE(box.Caption, caption);
        const QStringList faults = Faults({box.Caption, box.Text}, EnglishOnly);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void ReportSpeaksGerman()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            // On the build server a missing tool is a failure, so the test cannot drop out there
            // unnoticed; elsewhere it is skipped.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("pdftotext is missing: tools/deps.sh installs poppler-utils");
            QSKIP("pdftotext is not installed (poppler-utils)");
        }
        OpenWith(Names[0]);
        // A fixed date and time keep the page the same from run to run.
        const ReportPage page =
            FillReportPage(MainForm->CurrentReport(), QDateTime(QDate(2025, 9, 6), QTime(15, 4)));
        const QString pdf = F.Data->filePath(QStringLiteral("report.pdf"));
        const Data::Outcome<> written = WriteReportPdf(pdf, page, LocalPaper(QLocale()));
        // The reason is asked for only if writing failed.
        QVERIFY2(written, qPrintable(written ? QString() : written.Reason()));

        QProcess pdftotext;
        // The dash sends the extracted text to standard output, where it is read below.
        pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // Waits without a time limit, and also gives false if the program could not be started.
        QVERIFY(pdftotext.waitForFinished(-1));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY(text.contains(QStringLiteral("USGA-Handicap")));
        // The label has to reach the PDF unchanged and carry a decimal comma, which ties the
        // printed text to the page data.
        QVERIFY(text.contains(page.HandicapLabel) && page.HandicapLabel.contains(QLatin1Char(',')));
        // Split into lines so that a fault is reported with its own line, not with the whole page.
        const QStringList faults = Faults(text.split(QLatin1Char('\n')), EnglishOnly);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void NotesKeepTheirWidth()
    {
        const QStringList lines = TNotesForm::NotesLines();
        QVERIFY(lines.first().contains(QStringLiteral("von Quillmoor Software")));
        // The limit counts characters, not pixels, and applies to the translated lines, so a
        // longer translation has to be broken anew.
        for (const QString& line : lines)
            QVERIFY2(line.size() <= 79, qPrintable(line));
    }

    void QtDialogsSpeakGerman()
    {
        // Qt's own texts come from a separate catalogue installed with Qt. Without it translate()
        // would hand back "&Undo" unchanged, so the test first looks for the file.
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFile::exists(folder + QStringLiteral("/qtbase_de.qm"))) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("qtbase_de.qm is missing: tools/deps.sh installs qt6-translations-l10n");
            QSKIP("Qt's German translation is not installed (qt6-translations-l10n)");
        }
        // The edit menu every text field has.
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Rückgängig"));
    }
};

QTEST_MAIN(TestGerman)
#include "tst_german.moc"
