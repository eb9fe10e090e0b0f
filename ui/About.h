#pragma once

#include "FormLook.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QUrl;

namespace Linksmere {

// The program's version, CMake's project version (the AppStream metainfo names the same).
QString ProgramVersion();

// About Linksmere: the name, version and licence, and the folder of the data files as a link
// that opens it in the file manager.
class TAboutForm : public TFixedForm<QDialog>
{
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* parent = nullptr);
    ~TAboutForm() override;

    // Opens the data folder; the desktop's file manager unless a test replaces it. False when
    // nothing could open it.
    std::function<bool(const QUrl&)> OpenUrl;

    QLabel* NameLabel = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* LicenceLabel = nullptr;
    QLabel* FolderCaption = nullptr;
    QLabel* FolderLabel = nullptr;
    QLabel* FilesLabel = nullptr;
    QPushButton* OKButton = nullptr;

    // The folder the link opens.
    QString Folder;

private:
    void MakeControls() override;
    void FormShow() override;
    void FolderLabelLinkActivated();
};

} // namespace Linksmere
