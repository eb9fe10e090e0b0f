/*
 * Builds the dialog that shows the program's name, version, licence and data folder. MakeControls
 * creates the labels and the button, and FormShow then writes the folder into them, so it needs
 * the controls to exist. Folder joins the two halves: FormShow stores the path there and the
 * link's handler opens that same path. Opening goes through the replaceable OpenUrl, and a failure
 * ends in an error box.
 */
#include "About.h"

#include "Boxes.h"
#include "FormLook.h"
#include "data/Roster.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace Linksmere {

// LINKSMERE_VERSION must expand to a string literal, as QStringLiteral needs one at compile time.
// No application object is needed, so the command line can ask for the version early.
QString ProgramVersion()
{
    return QStringLiteral(LINKSMERE_VERSION);
}

// The control pointers stay null until MakeControls runs; only OpenUrl is ready from the start.
TAboutForm::TAboutForm(QWidget* parent)
    : TFixedForm(parent, QStringLiteral("AboutForm"), tr("About Linksmere"), QSize(381, 244)),
      OpenUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{}

TAboutForm::~TAboutForm() = default;

void TAboutForm::MakeControls()
{
    NameLabel = MakeLabel(this, QStringLiteral("Linksmere"), 16, 14);
    QFont bold = FormFont();
    bold.setPointSize(12);
    bold.setBold(true);
    NameLabel->setFont(bold);
    // The label was made before it got the larger bold font, so its size is worked out again to
    // fit the name.
    NameLabel->adjustSize();
    VersionLabel = MakeLabel(this, tr("Version %1").arg(ProgramVersion()), 16, 42);
    LicenceLabel = MakeLabel(
        this, tr("Quillmoor Software\nLicence: GNU General Public License, version 3 or later"), 16,
        60);

    FolderCaption = MakeLabel(this, tr("The data files are in this folder:"), 16, 100);
    FolderLabel = new QLabel(this);
    FolderLabel->setGeometry(16, 116, 349, 18);
    FolderLabel->setTextFormat(Qt::RichText);
    FolderLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                         Qt::LinksAccessibleByKeyboard);
    FolderLabel->setFocusPolicy(Qt::StrongFocus);
    FolderCaption->setBuddy(FolderLabel);
    FilesLabel = MakeLabel(this,
                           tr("Players.ini: the players and their last twenty rounds\n"
                              "Courses.ini: the courses with their ratings and slopes\n"
                              "History.ini: the rounds that left the twenty slots"),
                           16, 142);

    OKButton = new QPushButton(tr("&OK"), this);
    OKButton->setGeometry(276, 196, 89, 33);
    OKButton->setDefault(true);

    NameControls({{NameLabel, "NameLabel"},
                  {VersionLabel, "VersionLabel"},
                  {LicenceLabel, "LicenceLabel"},
                  {FolderCaption, "FolderCaption"},
                  {FolderLabel, "FolderLabel"},
                  {FilesLabel, "FilesLabel"},
                  {OKButton, "OKButton"}});
    setTabOrder(FolderLabel, OKButton);

    connect(FolderLabel, &QLabel::linkActivated, this,
            [this] { Boxes::Guarded([this] { FolderLabelLinkActivated(); }); });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutForm::FormShow()
{
    Folder = QDir::cleanPath(Data::DataDirectory());
    // Folder keeps forward slashes for building the URL; only the text for the user gets the
    // platform's separators.
    const QString shown = QDir::toNativeSeparators(Folder);
    // A long path is cut in its middle, where it names the least; the tip holds it whole.
    const QString fitted =
        FolderLabel->fontMetrics().elidedText(shown, Qt::ElideMiddle, FolderLabel->width() - 4);
    // The target is percent-encoded and the visible text HTML-escaped, so a folder named "a & b"
    // still reads as typed. Both go in through one arg call, which keeps the percent signs of the
    // encoded path from being read as place markers.
    FolderLabel->setText(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(QUrl::fromLocalFile(Folder).toString(QUrl::FullyEncoded), fitted.toHtmlEscaped()));
    FolderLabel->setToolTip(shown);
    // A screen reader gets the whole path here, since the visible text may be cut.
    FolderLabel->setAccessibleName(FolderCaption->text() + QLatin1Char(' ') + shown);
    // The link comes first in the tab order, so the focus is moved to OK explicitly.
    OKButton->setFocus(Qt::OtherFocusReason);
}

// Opens the stored Folder, not the target the signal carries. An empty OpenUrl counts as a
// failure, the same as one that returns false.
void TAboutForm::FolderLabelLinkActivated()
{
    if (!OpenUrl || !OpenUrl(QUrl::fromLocalFile(Folder)))
        Boxes::ShowError(
            tr("The folder %1 could not be opened.").arg(QDir::toNativeSeparators(Folder)));
}

} // namespace Linksmere
