#include "Report.h"

namespace Linksmere {

TReportForm* ReportForm = nullptr;

TReportForm::TReportForm(QWidget* parent) : QWidget(parent) {}
TReportForm::~TReportForm() = default;

void TReportForm::Preview() {}

} // namespace Linksmere
