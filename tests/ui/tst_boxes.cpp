// The standard boxes: their captions, icons, buttons and answers as the user sees them, and
// the recording seam the window tests answer them through.

#include "ui/Boxes.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Linksmere;

namespace {

// Runs show() while a timer works the box it opens.
template <typename Box>
void WhileShown(const std::function<void(Box&)>& work, const std::function<void()>& show)
{
    // Stays false when no modal window of the expected type was open as the timer fired, so a box
    // that never came up fails the test.
    bool found = false;
    // Queued before show(), which does not return until the box is closed; the timer then fires in
    // the event loop that the box runs.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        found = box != nullptr;
        if (!box)
            return;
        // Key presses are only sure to arrive once the box is the active window.
        QVERIFY(QTest::qWaitForWindowActive(box));
        work(*box);
        // Never leave the test waiting on a box the work did not close.
        if (box->isVisible())
            box->close();
    });
    show();
    QVERIFY(found);
}

QStringList ButtonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text();
    // The order of the buttons depends on the platform's style, so the expected lists are written
    // sorted.
    texts.sort();
    return texts;
}

} // namespace

// Works the real boxes one at a time through WhileShown, then calls the same functions with a
// Recorder in place, which answers them without a window. That Recorder is local to the last test,
// so the tests before it get real dialogs. No window fixture is needed, as the boxes depend on
// neither the data files nor the program's forms.
class TestBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void TopLevelTextRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter gets a full stop") << "Unable to write to a.ini"
                                                 << "Unable to write to a.ini.";
        QTest::newRow("full stop kept") << "Done."
                                        << "Done.";
        QTest::newRow("mark before the full stop") << "Done!"
                                                   << "Done!";
        QTest::newRow("closing bracket") << "Failed (x)"
                                         << "Failed (x)";
        QTest::newRow("digit") << "Error 7"
                               << "Error 7.";
        // The slash is 0x2F, one above the full stop at 0x2E, so a path ending in one still gets a
        // stop. The exclamation mark (0x21) and the closing bracket (0x29) lie below it and are
        // left as they are.
        QTest::newRow("slash sorts after the full stop") << "/tmp/"
                                                         << "/tmp/.";
        QTest::newRow("empty") << ""
                               << "";
    }

    void TopLevelTextRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(Boxes::TopLevelText(message), text);
    }

    void MessageBoxes_data()
    {
        // The enums travel as int; MessageBoxes turns the kind back into a Boxes::Kind.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << int(Boxes::Kind::Plain) << "Linksmere" << int(QMessageBox::NoIcon)
                               << "Invalid Date";
        QTest::newRow("error") << int(Boxes::Kind::Error) << "Error" << int(QMessageBox::Critical)
                               << "Bad";
        // The text is passed in without its full stop: only this kind puts it through the
        // TopLevelText rule, while "Bad" and "Invalid Date" come out unchanged.
        QTest::newRow("top-level error") << int(Boxes::Kind::TopLevelError) << "Linksmere"
                                         << int(QMessageBox::Critical) << "Unable to write to x.";
    }

    void MessageBoxes()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(QString, text);
        QString shownCaption;
        QString shownText;
        // No icon has the value -1, so a box that was never read cannot pass for the plain one,
        // whose NoIcon is 0.
        int shownIcon = -1;
        QStringList buttons;
        bool centred = false;
        WhileShown<QMessageBox>(
            [&](QMessageBox& box) {
                // Copied out because the box is gone once show() returns. The comparisons wait
                // until then too: a failed one in here would leave the function before Escape
                // closes the box.
                shownCaption = box.windowTitle();
                shownText = box.text();
                shownIcon = box.icon();
                buttons = ButtonTexts(box);
                // Within the window frame's few pixels of the screen's centre.
                const QPoint middle = box.screen()->availableGeometry().center();
                // manhattanLength() adds both distances, so 12 pixels across and 18 down make 30
                // and still pass.
                centred = (box.geometry().center() - middle).manhattanLength() <= 30;
                // Escape works although there is no Cancel: QMessageBox takes a single button as
                // its escape button.
                QTest::keyClick(&box, Qt::Key_Escape);
            },
            [&] {
                // The messages are fixed here and must agree with the texts in the rows. Any kind
                // without a case of its own is shown as a top-level error.
                switch (Boxes::Kind(kind)) {
                case Boxes::Kind::Plain:
                    Boxes::ShowMessage(QStringLiteral("Invalid Date"));
                    break;
                case Boxes::Kind::Error:
                    Boxes::ShowError(QStringLiteral("Bad"));
                    break;
                default:
                    Boxes::ShowTopLevelError(QStringLiteral("Unable to write to x"));
                    break;
                }
            });
        QCOMPARE(shownCaption, caption);
        QCOMPARE(shownText, text);
        QCOMPARE(shownIcon, icon);
        QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(centred);
    }

    void ConfirmRule_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter takes the default Yes") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape is No") << int(Qt::Key_Escape) << false;
        // The two letter keys try the mnemonics of the captions "&No" and "&Yes"; ConfirmRule adds
        // Alt to them.
        QTest::newRow("Alt+N") << int(Qt::Key_N) << false;
        QTest::newRow("Alt+Y") << int(Qt::Key_Y) << true;
    }

    void ConfirmRule()
    {
        QFETCH(int, key);
        QFETCH(bool, answer);
        QString caption;
        int icon = -1;
        QStringList buttons;
        QString defaultButton;
        // Starts as the wrong answer, so only what Confirm returns can make the last comparison
        // pass.
        bool result = !answer;
        WhileShown<QMessageBox>(
            [&](QMessageBox& box) {
                caption = box.windowTitle();
                icon = box.icon();
                buttons = ButtonTexts(box);
                defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
                // Return and Escape are sent bare; N and Y count as mnemonics only together with
                // Alt.
                const bool mnemonic = key == Qt::Key_N || key == Qt::Key_Y;
                QTest::keyClick(&box, Qt::Key(key), mnemonic ? Qt::AltModifier : Qt::NoModifier);
                // A mnemonic may take a moment to press its button. Without the wait, WhileShown
                // would find the box still open and close it, which could turn the Yes of Alt+Y
                // into a No.
                QTRY_VERIFY(!box.isVisible());
            },
            [&] { result = Boxes::Confirm(QStringLiteral("Deleting is permanent, continue?")); });
        QCOMPARE(caption, QStringLiteral("Confirm"));
        QCOMPARE(icon, int(QMessageBox::Question));
        // The texts keep their ampersands, and "&No" sorts before "&Yes".
        QCOMPARE(buttons, QStringList({QStringLiteral("&No"), QStringLiteral("&Yes")}));
        QCOMPARE(defaultButton, QStringLiteral("&Yes"));
        QCOMPARE(result, answer);
    }

    void InputBoxRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("answer");
        QTest::newRow("OK") << "Pat Doe" << int(Qt::Key_Return) << "Pat Doe";
        // "start" is the default that InputBoxRule passes, so what was typed is dropped.
        QTest::newRow("Escape gives the default") << "Pat Doe" << int(Qt::Key_Escape) << "start";
        // Of 300 characters typed one by one, the first 255 are kept and the rest are ignored
        // without an error.
        QTest::newRow("at most 255 characters")
            << QString(300, QLatin1Char('x')) << int(Qt::Key_Return)
            << QString(255, QLatin1Char('x'));
    }

    void InputBoxRule()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, answer);
        QString caption;
        QString prompt;
        QString shownDefault;
        QString result;
        WhileShown<QInputDialog>(
            [&](QInputDialog& dialog) {
                caption = dialog.windowTitle();
                prompt = dialog.labelText();
                QLineEdit* edit = dialog.findChild<QLineEdit*>();
                QVERIFY(edit);
                // Read before anything is typed, while the field still holds the default.
                shownDefault = edit->text();
                // With the default selected, the first key replaces it; otherwise the typed text
                // would be added to "start".
                edit->selectAll();
                QTest::keyClicks(edit, typed);
                // Sent to the field, where a user's focus would be; the dialog acts on it from
                // there.
                QTest::keyClick(edit, Qt::Key(key));
            },
            [&] {
                result = Boxes::InputBox(QStringLiteral("Enter New Player"),
                                         QStringLiteral("Player Name"), QStringLiteral("start"));
            });
        QCOMPARE(caption, QStringLiteral("Enter New Player"));
        QCOMPARE(prompt, QStringLiteral("Player Name"));
        QCOMPARE(shownDefault, QStringLiteral("start"));
        QCOMPARE(result, answer);
    }

    void InputBoxCancelButton()
    {
        QString result;
        QStringList buttons;
        WhileShown<QInputDialog>(
            [&](QInputDialog& dialog) {
                for (QPushButton* button : dialog.findChildren<QPushButton*>())
                    buttons << button->text();
                buttons.sort();
                // Differs from the default "d", so getting "d" back proves that Cancel discards
                // what the field holds.
                dialog.findChild<QLineEdit*>()->setText(QStringLiteral("typed"));
                for (QPushButton* button : dialog.findChildren<QPushButton*>())
                    if (button->text() == QLatin1String("Cancel"))
                        QTest::mouseClick(button, Qt::LeftButton);
            },
            [&] {
                result =
                    Boxes::InputBox(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("d"));
            });
        QCOMPARE(buttons, QStringList({QStringLiteral("Cancel"), QStringLiteral("OK")}));
        QCOMPARE(result, QStringLiteral("d"));
    }

    void RecorderAnswersFromPresets()
    {
        // From here until the end of the test the Recorder answers, so no call below opens a
        // window or needs WhileShown.
        Boxes::Recorder recorder;
        // One preset for two questions: the first call uses it up, and the second gets No.
        recorder.ConfirmAnswers = {true};
        // The first answer is returned as typed; nullopt acts like a cancelled dialog and gives
        // the caller's default, "d".
        recorder.InputAnswers = {QStringLiteral("Ann"), std::nullopt};
        QVERIFY(Boxes::Confirm(QStringLiteral("first")));
        QVERIFY(!Boxes::Confirm(QStringLiteral("no preset left")));
        QCOMPARE(Boxes::InputBox(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("d")),
                 QStringLiteral("Ann"));
        QCOMPARE(Boxes::InputBox(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("d")),
                 QStringLiteral("d"));
        // No preset is left, which again gives the default. It is "e" this time, so an answer
        // carried over from the call before would be noticed.
        QCOMPARE(Boxes::InputBox(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("e")),
                 QStringLiteral("e"));
        Boxes::ShowTopLevelError(QStringLiteral("Unable to write to f"));
        // Counted in Beeps, apart from the boxes.
        Boxes::Beep();
        QCOMPARE(recorder.Beeps, 1);
        QCOMPARE(recorder.Count(Boxes::Kind::Confirm), 2);
        QCOMPARE(recorder.Count(Boxes::Kind::Input), 3);
        // Two confirmations and three inputs fill entries 0 to 4, so the error is entry 5. It is
        // recorded as a user would see it, with the full stop added and the program's name as
        // caption.
        QCOMPARE(recorder.Boxes.at(5).Text, QStringLiteral("Unable to write to f."));
        QCOMPARE(recorder.Boxes.at(5).Caption, QStringLiteral("Linksmere"));
    }
};

// Supplies a main() that creates a QApplication, without which no box could be built. The moc
// output is included because the class with Q_OBJECT is declared in a source file, not in a
// header.
QTEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
