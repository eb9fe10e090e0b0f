#pragma once

#include <QDialog>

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
};

extern TNotesForm* NotesForm;

} // namespace Linksmere
