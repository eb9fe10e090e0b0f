/*
 * Drives the new-course dialog through its edit fields and buttons, then checks the numbers it
 * holds, whether OK is enabled, which boxes it raised and the bytes it leaves in the courses file.
 * A case usually fills the form with Type, changes one field and compares the result; the form
 * checks its fields as their text changes, so it reacts without being shown. Boxes are recorded by
 * F.Boxes instead of opening, except where a case drops the recorder. The save hook and the
 * default locale are shared by the whole process, so cleanup puts them back before the next case.
 */
#include "WindowFixture.h"
#include "data/Profile.h"
#include "data/Seams.h"
#include "ui/NewCourse.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QtTest>

using namespace Linksmere;
using Linksmere::Testing::ReadAll;
using Testing::Child;

namespace {

// Compared character for character with the text of the recorded boxes, so the spelling has to
// match the dialog's own.
const QString InvalidNumber = QStringLiteral("Invalid Number enterred");

// Fills the three fields; the name goes last, so that the checks run once all are set.
void Type(const QString& name, const QString& rating, const QString& slope)
{
    // The order only spares the checks while the form's name is still blank. Once a name is in
    // place, each setText on the rating or slope is checked at once and may raise a box of its
    // own.
    Child<QLineEdit>(NewCourseForm, "RatingEdit")->setText(rating);
    Child<QLineEdit>(NewCourseForm, "SlopeEdit")->setText(slope);
    Child<QLineEdit>(NewCourseForm, "NameEdit")->setText(name);
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which reads them by
// column name with QFETCH. A column renamed in one has to be renamed in the other.
class TestNewCourse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { F.InitTestCase(); }
    void init();
    void cleanup();

    void RatingConversion_data();
    void RatingConversion();
    void RatingUsesLocaleSeparator_data();
    void RatingUsesLocaleSeparator();
    void BadSlopeKeepsNewRating();
    void TypedBadNumberStoresNothing_data();
    void TypedBadNumberStoresNothing();
    void OkDisabledWhileFieldBlank_data();
    void OkDisabledWhileFieldBlank();
    void OkWritesNameAsTyped();
    void ReopeningKeepsEntriesAndChecksThem();
    void FailedWriteStillClosesWithOk();
    void EscapeIgnoredCloseBoxCancels();
    void BoxDuringTypingKeepsTyping();
    void ParField_data();
    void ParField();
    void TabOrderTakesPar();

private:
    // One fixture serves all cases. BoxDuringTypingKeepsTyping drops its Boxes recorder, so the
    // cases after it rely on cleanup and init to have one in place again.
    Testing::WindowFixture F;
};

// Qt Test calls this before each case and again for each data row, so a row can't build on what an
// earlier row typed.
void TestNewCourse::init()
{
    F.Init();
    F.Create();
    // Most cases type into the fields without showing the dialog.
    NewCourseForm->EnsureControls();
}

// Runs even when a check has failed and left its case early. Without these resets
// FailedWriteStillClosesWithOk would leave later saves failing, and RatingUsesLocaleSeparator
// would leave German number rules in force.
void TestNewCourse::cleanup()
{
    Data::SetSaveFaultHook(nullptr);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    F.Cleanup();
}

// Ratings are held as whole tenths. 72.25 makes 722.5 tenths, which goes to the even 722; rounding
// half up would give 723. The tenths column is not read in rows that are not valid.
void TestNewCourse::RatingConversion_data()
{
    QTest::addColumn<QString>("rating");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("tenths");

    // The parser's own table of cases is a core test; these show the form applying it.
    QTest::newRow("72.25 rounds half to even down") << "72.25" << true << 722;
    QTest::newRow("blanks around") << " 72.0 " << true << 720;
    QTest::newRow("letters") << "abc" << false << 0;
    // Well formed as a floating-point number, but its tenths are far beyond an int, so it has to
    // be refused like letters are.
    QTest::newRow("too large to hold") << "1e300" << false << 0;
}

void TestNewCourse::RatingConversion()
{
    QFETCH(QString, rating);
    QFETCH(bool, valid);
    QFETCH(int, tenths);

    // Starts from a good rating that no row uses. A later 555 therefore means the old value was
    // kept, and can't be mistaken for a fresh conversion or a reset to 0.
    Type(QStringLiteral("Birch Run"), QStringLiteral("55.5"), QStringLiteral("113"));
    QCOMPARE(NewCourseForm->RatingTenths(), 555);
    F.Boxes->Clear();

    // Name and slope are already filled, so this single change is checked straight away and raises
    // at most one box.
    Child<QLineEdit>(NewCourseForm, "RatingEdit")->setText(rating);

    QCOMPARE(Child<QPushButton>(NewCourseForm, "OKButton")->isEnabled(), valid);
    if (valid) {
        QCOMPARE(F.Boxes->Boxes.size(), 0);
        QCOMPARE(NewCourseForm->RatingTenths(), tenths);
    } else {
        QCOMPARE(F.Boxes->Boxes.size(), 1);
        QCOMPARE(F.Boxes->Boxes[0].What, Boxes::Kind::Plain);
        QCOMPARE(F.Boxes->Boxes[0].Caption, QStringLiteral("Linksmere"));
        QCOMPARE(F.Boxes->Boxes[0].Text, InvalidNumber);
        // A refused rating leaves the last good one standing; it is not cleared.
        QCOMPARE(NewCourseForm->RatingTenths(), 555);
    }
    QCOMPARE(NewCourseForm->SlopeValue(), 113);
}

void TestNewCourse::RatingUsesLocaleSeparator_data()
{
    QTest::addColumn<QString>("rating");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("tenths");

    // 72,35 makes 723.5 tenths, and the even neighbour is 724. A comma with no digits counts as
    // zero, not as an error.
    QTest::newRow("comma") << "72,35" << true << 724;
    QTest::newRow("lone comma") << "," << true << 0;
    // The 0 here is not a converted value: the form is new and has never taken a rating.
    QTest::newRow("point is no separator here") << "72.3" << false << 0;
}

void TestNewCourse::RatingUsesLocaleSeparator()
{
    QFETCH(QString, rating);
    QFETCH(bool, valid);
    QFETCH(int, tenths);

    // Has to come before Type, because the text is converted while the fields are being filled.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Type(QStringLiteral("Birch Run"), rating, QStringLiteral("113"));

    QCOMPARE(F.Boxes->Boxes.size(), valid ? 0 : 1);
    QCOMPARE(NewCourseForm->RatingTenths(), tenths);
}

void TestNewCourse::BadSlopeKeepsNewRating()
{
    Type(QStringLiteral("Birch Run"), QStringLiteral("70.1"), QStringLiteral("120"));
    F.Boxes->Clear();

    // Both change while the slope does not convert: the rating is taken, the slope is not.
    Child<QLineEdit>(NewCourseForm, "SlopeEdit")->setText(QStringLiteral("12o"));
    // Changing the rating checks the slope again too, and it still reads "12o". That gives the
    // second box, although the rating itself converts.
    Child<QLineEdit>(NewCourseForm, "RatingEdit")->setText(QStringLiteral("72.5"));

    QCOMPARE(F.Boxes->Count(Boxes::Kind::Plain), 2);
    QCOMPARE(F.Boxes->Boxes.last().Text, InvalidNumber);
    QCOMPARE(NewCourseForm->RatingTenths(), 725);
    QCOMPARE(NewCourseForm->SlopeValue(), 120);
    // The slope the field shows is no number: OK waits for one.
    QVERIFY(!Child<QPushButton>(NewCourseForm, "OKButton")->isEnabled());

    Child<QLineEdit>(NewCourseForm, "SlopeEdit")->setText(QStringLiteral("121"));
    QVERIFY(Child<QPushButton>(NewCourseForm, "OKButton")->isEnabled());
    QTest::mouseClick(Child<QPushButton>(NewCourseForm, "OKButton"), Qt::LeftButton);
    // Reads the file back from disk after OK. The fallback of -1 can't be confused with a stored
    // value, and the rating is stored in tenths, so 72.5 reads as 725.
    const Data::ProfileFile courses(F.CoursesPath());
    QCOMPARE(courses.GetNumber(QStringLiteral("Birch Run"), QStringLiteral("Slope"), -1), 121);
    QCOMPARE(courses.GetNumber(QStringLiteral("Birch Run"), QStringLiteral("Rating"), -1), 725);
}

void TestNewCourse::TypedBadNumberStoresNothing_data()
{
    QTest::addColumn<QString>("field"); // "rating" or "slope"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fixed"); // typed over it at the end

    // The leading "7" converts and is taken as a rating before the letters arrive, so this row
    // shows that such a prefix is not what OK stores.
    QTest::newRow("rating 7abc") << "rating"
                                 << "7abc"
                                 << "71.5";
    QTest::newRow("rating 72.5x") << "rating"
                                  << "72.5x"
                                  << "72.5";
    QTest::newRow("slope 12o") << "slope"
                               << "12o"
                               << "120";
}

// Typed key by key, the first characters convert; the rest do not, and OK stores nothing,
// however it is pressed, until the field holds a number again.
void TestNewCourse::TypedBadNumberStoresNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, fixed);
    // The window must be active, since the case depends on keyboard focus, an access key and the
    // default button.
    NewCourseForm->show();
    NewCourseForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(NewCourseForm));
    QLineEdit* edit = field == QLatin1String("rating")
                          ? Child<QLineEdit>(NewCourseForm, "RatingEdit")
                          : Child<QLineEdit>(NewCourseForm, "SlopeEdit");
    // Good values everywhere first, so the field under test is the only thing that can hold OK
    // back.
    Type(QStringLiteral("Birch Run"), QStringLiteral("70.0"), QStringLiteral("113"));
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, typed);
    // The count differs by row: "7abc" raises a box at each of its three letters, "72.5x" and
    // "12o" only at the last character. Hence a lower bound and a look at the last box.
    QVERIFY(F.Boxes->Count(Boxes::Kind::Plain) > 0);
    QCOMPARE(F.Boxes->Boxes.last().Text, InvalidNumber);

    QVERIFY(!Child<QPushButton>(NewCourseForm, "OKButton")->isEnabled());
    // Three ways to press OK: the mouse, its access key Alt+O, and Enter for the default button.
    // None may close the dialog or create the file.
    QTest::mouseClick(Child<QPushButton>(NewCourseForm, "OKButton"), Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(NewCourseForm->isVisible());
    QVERIFY(!QFile::exists(F.CoursesPath()));

    edit->setText(fixed);
    QVERIFY(Child<QPushButton>(NewCourseForm, "OKButton")->isEnabled());
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!NewCourseForm->isVisible());
    const Data::ProfileFile courses(F.CoursesPath());
    // A rating is stored in tenths, so "71.5" is expected as "715"; a slope is stored as typed, so
    // "120" stays "120".
    QCOMPARE(courses.GetText(QStringLiteral("Birch Run"),
                             field == QLatin1String("rating") ? QStringLiteral("Rating")
                                                              : QStringLiteral("Slope"),
                             QString()),
             field == QLatin1String("rating") ? QString::number(qRound(fixed.toDouble() * 10))
                                              : fixed);
}

void TestNewCourse::OkDisabledWhileFieldBlank_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QString>("slope");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("all filled") << "Birch Run"
                                << "72.0"
                                << "113" << true;
    QTest::newRow("name empty") << ""
                                << "72.0"
                                << "113" << false;
    QTest::newRow("name blanks") << " \t "
                                 << "72.0"
                                 << "113" << false;
    // Characters 1 and 31 are not spaces, yet a name made only of them counts as blank.
    QTest::newRow("name control characters") << "\x01\x1f"
                                             << "72.0"
                                             << "113" << false;
    QTest::newRow("rating blanks") << "Birch Run"
                                   << "   "
                                   << "113" << false;
    QTest::newRow("slope empty") << "Birch Run"
                                 << "72.0"
                                 << "" << false;
    // A blank field is not checked further, so a bad number beside it shows no box.
    QTest::newRow("bad rating, blank slope") << "Birch Run"
                                             << "abc"
                                             << " " << false;
    QTest::newRow("bad slope, blank name") << ""
                                           << "72.0"
                                           << "x" << false;
}

void TestNewCourse::OkDisabledWhileFieldBlank()
{
    QFETCH(QString, name);
    QFETCH(QString, rating);
    QFETCH(QString, slope);
    QFETCH(bool, enabled);

    Type(name, rating, slope);

    QCOMPARE(Child<QPushButton>(NewCourseForm, "OKButton")->isEnabled(), enabled);
    // Holds for the rows with bad numbers too. Type sets the name last, and in those rows a field
    // is still blank at that point, so the number is never reported.
    QCOMPARE(F.Boxes->Boxes.size(), 0);
}

void TestNewCourse::OkWritesNameAsTyped()
{
    // The dialog passes the name on untouched; the file itself ignores blanks around names.
    Type(QStringLiteral("  Birch  Run\t"), QStringLiteral("71.5"), QStringLiteral("125"));
    QTest::mouseClick(Child<QPushButton>(NewCourseForm, "OKButton"), Qt::LeftButton);

    QCOMPARE(NewCourseForm->result(), int(QDialog::Accepted));
    // The two leading blanks and the trailing tab are gone, while the double blank inside the name
    // stays. Slope comes before Rating, and a blank par adds no line.
    QCOMPARE(ReadAll(F.CoursesPath()), QByteArray("[Birch  Run]\nSlope=125\nRating=715\n"));
}

void TestNewCourse::ReopeningKeepsEntriesAndChecksThem()
{
    NewCourseForm->show();
    Type(QStringLiteral("Birch Run"), QStringLiteral("71.5"), QStringLiteral("125"));
    QTest::mouseClick(Child<QPushButton>(NewCourseForm, "OKButton"), Qt::LeftButton);
    QVERIFY(!NewCourseForm->isVisible());
    const QByteArray written = ReadAll(F.CoursesPath());
    // With the file gone, the second OK has to write everything again; otherwise the comparison
    // below could pass on what the first OK left behind.
    QFile::remove(F.CoursesPath());

    NewCourseForm->show();
    QCOMPARE(Child<QLineEdit>(NewCourseForm, "NameEdit")->text(), QStringLiteral("Birch Run"));
    QCOMPARE(Child<QLineEdit>(NewCourseForm, "RatingEdit")->text(), QStringLiteral("71.5"));
    QCOMPARE(Child<QLineEdit>(NewCourseForm, "SlopeEdit")->text(), QStringLiteral("125"));
    QTest::mouseClick(Child<QPushButton>(NewCourseForm, "OKButton"), Qt::LeftButton);
    QCOMPARE(ReadAll(F.CoursesPath()), written);

    // A field that does not convert is reported again each time the dialog is shown.
    Child<QLineEdit>(NewCourseForm, "SlopeEdit")->setText(QStringLiteral("abc"));
    // The bad slope was already reported when it was set on the hidden form. Clearing here leaves
    // just the box raised by showing the dialog.
    F.Boxes->Clear();
    NewCourseForm->show();
    QCOMPARE(F.Boxes->Boxes.size(), 1);
    QCOMPARE(F.Boxes->Boxes[0].Text, InvalidNumber);
    QVERIFY(!Child<QPushButton>(NewCourseForm, "OKButton")->isEnabled());
}

void TestNewCourse::FailedWriteStillClosesWithOk()
{
    Type(QStringLiteral("Birch Run"), QStringLiteral("71.5"), QStringLiteral("125"));
    NewCourseForm->show();
    // Answers true at every save step, so the write fails wherever it is first asked. Cleanup
    // removes the hook.
    Data::SetSaveFaultHook([](Data::SaveStep) { return true; });

    QTest::mouseClick(Child<QPushButton>(NewCourseForm, "OKButton"), Qt::LeftButton);

    QCOMPARE(F.Boxes->Boxes.size(), 1);
    // A failed write comes as a different kind of box from the plain one used for bad numbers, and
    // its text names the file.
    QCOMPARE(F.Boxes->Boxes[0].What, Boxes::Kind::TopLevelError);
    QCOMPARE(F.Boxes->Boxes[0].Text, QStringLiteral("Unable to write to %1.").arg(F.CoursesPath()));
    QVERIFY(!NewCourseForm->isVisible());
    // The result tells a caller only that OK was pressed, not that the course reached the disk.
    QCOMPARE(NewCourseForm->result(), int(QDialog::Accepted));
    QVERIFY(!QFile::exists(F.CoursesPath()));
}

void TestNewCourse::EscapeIgnoredCloseBoxCancels()
{
    Type(QStringLiteral("Birch Run"), QStringLiteral("71.5"), QStringLiteral("125"));
    NewCourseForm->show();
    // QDialog normally rejects on Escape. The key is sent to a field and to the form itself,
    // because the dialog must ignore it in both places.
    QTest::keyClick(Child<QLineEdit>(NewCourseForm, "RatingEdit"), Qt::Key_Escape);
    QTest::keyClick(NewCourseForm, Qt::Key_Escape);
    QVERIFY(NewCourseForm->isVisible());

    NewCourseForm->close();
    QVERIFY(!NewCourseForm->isVisible());
    QCOMPARE(NewCourseForm->result(), int(QDialog::Rejected));

    NewCourseForm->show();
    QTest::mouseClick(Child<QPushButton>(NewCourseForm, "CancelButton"), Qt::LeftButton);
    QCOMPARE(NewCourseForm->result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(F.CoursesPath()));

    // Enter in a field presses the default button, OK.
    NewCourseForm->show();
    NewCourseForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(NewCourseForm));
    Child<QLineEdit>(NewCourseForm, "SlopeEdit")->setFocus();
    QTest::keyClick(Child<QLineEdit>(NewCourseForm, "SlopeEdit"), Qt::Key_Return);
    QCOMPARE(NewCourseForm->result(), int(QDialog::Accepted));
    QVERIFY(QFile::exists(F.CoursesPath()));
}

void TestNewCourse::BoxDuringTypingKeepsTyping()
{
    // The rating is left blank, which raises no box, so the real boxes below come from the keys
    // alone.
    Type(QStringLiteral("Birch Run"), QString(), QStringLiteral("113"));
    F.Boxes.reset(); // real boxes from here on

    NewCourseForm->show();
    NewCourseForm->activateWindow();
    Child<QLineEdit>(NewCourseForm, "RatingEdit")->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(NewCourseForm));

    // Each keystroke that leaves the rating unconvertible opens a modal box; close each one
    // as it comes up and note where the keyboard focus is afterwards.
    QStringList closed;
    // A modal box runs its own event loop inside the key press, which does not return until the
    // box is closed. The timer must therefore be running before the first key; it fires within
    // that inner loop.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            closed << box->text();
            box->done(0);
        }
    });
    closer.start(0);
    // Every key goes where the focus is, as a user's typing does, and the event loop runs
    // between two keys.
    const auto press = [](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, key);
        QCoreApplication::processEvents();
    };
    for (const Qt::Key key : {Qt::Key_7, Qt::Key_X, Qt::Key_2})
        press(key);

    // "7" converts; "7x" and "7x2" do not.
    QCOMPARE(closed, QStringList({InvalidNumber, InvalidNumber}));
    QCOMPARE(Child<QLineEdit>(NewCourseForm, "RatingEdit")->text(), QStringLiteral("7x2"));
    // The rating is still 7.0 from the first key, since neither later text replaced it.
    QCOMPARE(NewCourseForm->RatingTenths(), 70);
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(NewCourseForm, "RatingEdit"));

    // Typing goes on in the same field; "7x" once more shows a box, "7" converts.
    for (const Qt::Key key :
         {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_2, Qt::Key_Period, Qt::Key_5})
        press(key);
    // Two boxes from before plus one for "7x" after the first Backspace. "7", "72", "72." and
    // "72.5" all convert, so a trailing point does not interrupt typing.
    QCOMPARE(closed.size(), 3);
    QCOMPARE(Child<QLineEdit>(NewCourseForm, "RatingEdit")->text(), QStringLiteral("72.5"));
    QCOMPARE(NewCourseForm->RatingTenths(), 725);
}

void TestNewCourse::ParField_data()
{
    QTest::addColumn<QString>("par");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QByteArray>("written"); // the file after OK, when enabled

    // The file for a course without a par. When there is one, its line follows the rating.
    const QByteArray plain("[Birch Run]\nSlope=125\nRating=715\n");
    QTest::newRow("blank writes no par") << "" << true << plain;
    QTest::newRow("blanks are blank") << "  " << true << plain;
    QTest::newRow("a par") << "72" << true << plain + "Par=72\n";
    // 27 and 90 are both accepted, so the range includes its ends; 91 is the first value above it.
    QTest::newRow("lowest") << "27" << true << plain + "Par=27\n";
    QTest::newRow("highest") << "90" << true << plain + "Par=90\n";
    // On the way to "72": OK waits, and no box interrupts the typing.
    QTest::newRow("one digit typed") << "7" << false << QByteArray();
    QTest::newRow("above the range") << "91" << false << QByteArray();
    // Only whole numbers will do for a par, unlike a rating, where 72.0 is accepted.
    QTest::newRow("tenths") << "72.0" << false << QByteArray();
    QTest::newRow("letters") << "7x" << false << QByteArray();
}

void TestNewCourse::ParField()
{
    QFETCH(QString, par);
    QFETCH(bool, enabled);
    QFETCH(QByteArray, written);

    Child<QLineEdit>(NewCourseForm, "ParEdit")->setText(par);
    Type(QStringLiteral("Birch Run"), QStringLiteral("71.5"), QStringLiteral("125"));
    QCOMPARE(Child<QPushButton>(NewCourseForm, "OKButton")->isEnabled(), enabled);
    // A bad par only disables OK; it never raises the box that a bad rating or slope does.
    QCOMPARE(F.Boxes->Boxes.size(), 0);

    // Even a click that reaches OK while it is disabled stores no par that was not typed.
    NewCourseForm->OKButtonClick();
    // The slot was called directly because a simulated click on a disabled button does nothing.
    // The rows with OK disabled expect no content at all, not a course lacking its par.
    QCOMPARE(ReadAll(F.CoursesPath()), written);
}

void TestNewCourse::TabOrderTakesPar()
{
    // All fields are filled so that OK is enabled; Tab skips a disabled button, and the expected
    // order would lose an entry.
    Type(QStringLiteral("Birch Run"), QStringLiteral("71.5"), QStringLiteral("125"));
    NewCourseForm->show();
    NewCourseForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(NewCourseForm));
    Child<QLineEdit>(NewCourseForm, "NameEdit")->setFocus();
    QList<QWidget*> visited{QApplication::focusWidget()};
    // Five steps from the name field give six widgets, ending at Cancel.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    const TNewCourseForm& f = *NewCourseForm;
    QCOMPARE(visited,
             (QList<QWidget*>{Child<QLineEdit>(&f, "NameEdit"), Child<QLineEdit>(&f, "RatingEdit"),
                              Child<QLineEdit>(&f, "SlopeEdit"), Child<QLineEdit>(&f, "ParEdit"),
                              Child<QPushButton>(&f, "OKButton"),
                              Child<QPushButton>(&f, "CancelButton")}));
    // The three fields of old keep their places; the par lies below them.
    QCOMPARE(Child<QLineEdit>(&f, "SlopeEdit")->geometry(), QRect(104, 69, 57, 21));
    // The slope field starts at 69 and is 21 high, so its bottom is 89 by QRect's count, and the
    // par must start at 90 or lower down the form.
    QVERIFY(Child<QLineEdit>(&f, "ParEdit")->geometry().top() >
            Child<QLineEdit>(&f, "SlopeEdit")->geometry().bottom());
    QVERIFY(Child<QPushButton>(&f, "OKButton")->geometry().top() >
            Child<QLineEdit>(&f, "ParEdit")->geometry().bottom());
}

// Supplies a main with the QApplication that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestNewCourse)
#include "tst_newcourse.moc"
