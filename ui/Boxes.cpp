/*
 * Shows the program's modal boxes, or records them and plays back preset answers while
 * ActiveRecorder is set. The functions that show a box or beep test that pointer before making
 * anything on screen. Real boxes go through RunBox, which looks after the cursor and the keyboard
 * focus around the modal loop. Guarded sits on top: it runs a handler's body and turns the
 * exceptions it catches into a top-level error box and a false result.
 */
#include "Boxes.h"

#include "FormLook.h"
#include "data/Profile.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>

#include <exception>
#include <new>

namespace Linksmere::Boxes {
namespace {

// Not owned: a Recorder sets it in its constructor and clears it in its destructor. Null means
// real boxes.
Recorder* ActiveRecorder = nullptr;

const QString AppTitle = QStringLiteral("Linksmere");

// A box centred by its final size: a message box sizes itself to its wrapped text only as
// it is shown.
template <typename Box> class TCentredBox : public Box
{
public:
    using Box::Box;

protected:
    // The base class goes first because the final size is known only after it. A spontaneous show,
    // such as a restore from minimised, comes from the window system and leaves the box where the
    // user put it.
    void showEvent(QShowEvent* event) override
    {
        Box::showEvent(event);
        if (!event->spontaneous())
            CentreOnScreen(*this);
    }
};

using TMessageBox = TCentredBox<QMessageBox>;
using TInputBox = TCentredBox<QInputDialog>;

// Runs a box and gives the keyboard back to where it was: a box closing can leave no window
// active (the window system decides), and boxes come up while the user types.
int RunBox(QDialog& box)
{
    // A box that comes up during a long command (its write failed) is answered with the
    // normal cursor, and the busy one comes back after it.
    const bool busy = QApplication::overrideCursor() != nullptr;
    // Override cursors form a stack, so this push needs exactly one pop; the scope guard does it
    // even if exec throws.
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto restore = qScopeGuard([busy] {
        if (busy)
            QApplication::restoreOverrideCursor();
    });
    // exec runs an event loop in which either widget may be deleted; a QPointer then turns null
    // instead of dangling.
    const QPointer<QWidget> window = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const int result = box.exec();
    if (window && window->isVisible()) {
        window->activateWindow();
        // The focus goes back only if the widget still belongs to the window that was active
        // before.
        if (focus && focus->window() == window)
            focus->setFocus(Qt::OtherFocusReason);
    }
    return result;
}

// Needs ActiveRecorder to be set; the callers test it first.
void Record(Kind kind, const QString& caption, const QString& text)
{
    ActiveRecorder->Boxes.append(Shown{kind, caption, text});
}

void ShowOkBox(QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    TMessageBox box(icon, caption, text, QMessageBox::NoButton);
    QPushButton* ok =
        box.addButton(QCoreApplication::translate("Boxes", "OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // Naming the escape button lets Escape and the close box dismiss the box as OK does.
    box.setEscapeButton(ok);
    RunBox(box);
}

} // namespace

// A newer Recorder takes over from an older one, which does not come back when the newer one goes.
Recorder::Recorder()
{
    ActiveRecorder = this;
}

Recorder::~Recorder()
{
    // The test keeps a Recorder that was replaced from switching off its successor.
    if (ActiveRecorder == this)
        ActiveRecorder = nullptr;
}

int Recorder::Count(Kind kind) const
{
    int n = 0;
    for (const Shown& s : Boxes)
        n += s.What == kind ? 1 : 0;
    return n;
}

// Drops the unused presets as well as what was recorded.
void Recorder::Clear()
{
    Boxes.clear();
    ConfirmAnswers.clear();
    InputAnswers.clear();
    Beeps = 0;
}

void ShowMessage(const QString& text)
{
    if (ActiveRecorder) {
        Record(Kind::Plain, AppTitle, text);
        return;
    }
    ShowOkBox(QMessageBox::NoIcon, AppTitle, text);
}

bool Confirm(const QString& text)
{
    const QString caption = QCoreApplication::translate("Boxes", "Confirm");
    if (ActiveRecorder) {
        Record(Kind::Confirm, caption, text);
        // takeFirst needs a list that is not empty, so that is tested first. Each answer is used
        // up once.
        return !ActiveRecorder->ConfirmAnswers.isEmpty() &&
               ActiveRecorder->ConfirmAnswers.takeFirst();
    }
    TMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton);
    QPushButton* yes =
        box.addButton(QCoreApplication::translate("Boxes", "&Yes"), QMessageBox::YesRole);
    QPushButton* no =
        box.addButton(QCoreApplication::translate("Boxes", "&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    RunBox(box);
    // With buttons added by hand, exec's result does not say which was pressed; clickedButton
    // does.
    return box.clickedButton() == yes;
}

void ShowError(const QString& text)
{
    const QString caption = QCoreApplication::translate("Boxes", "Error");
    if (ActiveRecorder) {
        Record(Kind::Error, caption, text);
        return;
    }
    ShowOkBox(QMessageBox::Critical, caption, text);
}

// "Disk full" becomes "Disk full." because "l" sorts after the full stop. "Failed!" stays as it
// is, since "!" sorts before it, while "Really?" becomes "Really?.". The empty test must come
// first, as back needs a character.
QString TopLevelText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowTopLevelError(const QString& message)
{
    const QString text = TopLevelText(message);
    if (ActiveRecorder) {
        Record(Kind::TopLevelError, AppTitle, text);
        return;
    }
    ShowOkBox(QMessageBox::Critical, AppTitle, text);
}

// What the body did before it threw stays done; only the rest is skipped. bad_alloc is itself a
// std::exception, so its handler must stand before the general one.
bool Guarded(const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const Data::WriteError& e) {
        ShowTopLevelError(e.Message());
    } catch (const std::bad_alloc&) {
        ShowTopLevelError(QCoreApplication::translate("Boxes", "Not enough memory"));
    } catch (const std::exception& e) {
        ShowTopLevelError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText)
{
    if (ActiveRecorder) {
        Record(Kind::Input, caption, prompt);
        if (ActiveRecorder->InputAnswers.isEmpty())
            return defaultText;
        std::optional<QString> answer = ActiveRecorder->InputAnswers.takeFirst();
        // A preset is cut like typed text: of 300 characters the first 255 come back.
        return answer ? answer->left(255) : defaultText;
    }
    TInputBox dialog;
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(QCoreApplication::translate("Boxes", "OK"));
    dialog.setCancelButtonText(QCoreApplication::translate("Boxes", "Cancel"));
    // QInputDialog has no length setting of its own, so the limit is put on the edit inside it.
    if (QLineEdit* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(255);
    if (RunBox(dialog) != QDialog::Accepted)
        return defaultText;
    return dialog.textValue();
}

void Beep()
{
    if (ActiveRecorder) {
        // A beep is counted and also listed among the boxes, which keeps its place in their order.
        ++ActiveRecorder->Beeps;
        Record(Kind::Beep, QString(), QString());
        return;
    }
    QApplication::beep();
}

} // namespace Linksmere::Boxes
