#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

namespace Linksmere {

// The read-only notes on keeping the data and on the handicap formula.
class TNotesForm : public QDialog
{
    Q_OBJECT

public:
    explicit TNotesForm(QWidget* parent = nullptr);
    ~TNotesForm() override;

    QPlainTextEdit* Memo = nullptr;

    // The memo's stored lines, in order.
    static QStringList NotesLines();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Sized = false;
};

extern TNotesForm* NotesForm;

} // namespace Linksmere
