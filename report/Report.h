#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace Linksmere {

// What the report takes from the main window at the moment the page is generated.
struct ReportRow
{
    QString Date;
    QString Score;
    QString Course;
    QString Rating;
    QString Slope;
};

struct ReportContent
{
    QString PlayerName;
    double Handicap = 0.0;
    QList<ReportRow> Rows; // grid rows 1..20; rows without a round have empty texts
};

// The report form: never shown itself; it fills the one-page report and previews it.
class TReportForm : public QWidget
{
    Q_OBJECT

public:
    explicit TReportForm(QWidget* parent = nullptr);
    ~TReportForm() override;

    // Set by the main window; asked each time the page is generated.
    std::function<ReportContent()> Source;

    // Opens the print preview and returns when it has been closed. While a preview is open
    // a second call only brings it to the front.
    void Preview();
};

extern TReportForm* ReportForm;

} // namespace Linksmere
