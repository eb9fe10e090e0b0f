#include "Main.h"

#include "data/Profile.h"

namespace Linksmere {

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {}
TMainForm::~TMainForm() = default;

} // namespace Linksmere
