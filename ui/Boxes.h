#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The standard boxes every window uses, with their captions, icons and buttons. All are
// modal and centred on the screen.
namespace Linksmere::Boxes {

enum class Kind
{
    Plain,
    Confirm,
    Error,
    TopLevelError,
    Input,
    Beep,
};

struct Shown
{
    Kind What = Kind::Plain;
    QString Caption;
    QString Text;
};

// Testing seam: while a Recorder exists no box is shown; every box is recorded and answered
// from the presets, in order. Without a preset a confirmation answers No and an input box
// answers as if cancelled.
class Recorder
{
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    QList<Shown> Boxes;
    QList<bool> ConfirmAnswers;
    QList<std::optional<QString>> InputAnswers; // nullopt: Cancel
    int Beeps = 0;

    int Count(Kind kind) const;
    void Clear();
};

// The message, caption "Linksmere", no icon, one OK button.
void ShowMessage(const QString& text);
// Caption "Confirm", question icon, "&Yes" (default) and "&No" (also Escape). True for Yes.
bool Confirm(const QString& text);
// Caption "Error", error icon, one OK button.
void ShowError(const QString& text);
// For an error no handler deals with: the message with a full stop added when its last
// character sorts after ".", caption "Linksmere", error icon, one OK button.
void ShowTopLevelError(const QString& message);
QString TopLevelText(const QString& message);
// Runs an event handler's body so that no exception crosses the event loop: a failed write,
// or any other error, stops the body and is shown in the top-level error box, and the
// program goes on. False when the body stopped that way.
bool Guarded(const std::function<void()>& body);
// One edit line of at most 255 characters holding the default; OK (default) and Cancel.
// Cancel, Escape or the close box return the default unchanged.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText);
// The standard system beep.
void Beep();

} // namespace Linksmere::Boxes
