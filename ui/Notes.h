#pragma once

#include "FormLook.h"

#include <QDialog>
#include <QSize>
#include <QStringList>

class QPlainTextEdit;

namespace Linksmere {

// The read-only notes on keeping the data and on the handicap formula.
class TNotesForm : public TLazyForm<QDialog>
{
    Q_OBJECT

public:
    explicit TNotesForm(QWidget* parent = nullptr);
    ~TNotesForm() override;

    // The memo's stored lines, in order.
    static QStringList NotesLines();

protected:
    void MakeControls() override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Sets the client size for the outer size with the frame as now known; true if changed.
    bool FitOuterSize();
    QSize GivenSize; // the client size last set for the outer size
    QPlainTextEdit* Memo = nullptr;
};

extern TNotesForm* NotesForm;

} // namespace Linksmere
