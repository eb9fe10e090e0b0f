#include "Notes.h"

#include <QPlainTextEdit>

namespace Linksmere {

TNotesForm* NotesForm = nullptr;

TNotesForm::TNotesForm(QWidget* parent) : QDialog(parent), Memo(new QPlainTextEdit(this)) {}
TNotesForm::~TNotesForm() = default;

} // namespace Linksmere
