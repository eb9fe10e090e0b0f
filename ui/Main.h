#pragma once

#include "core/Handicap.h"
#include "core/RoundTable.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace Linksmere {
namespace Data {
class ProfileFile;
}

// The main window: the player list, the selected player's round table and handicap summary,
// and the buttons that start every other function.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QString PlayersPath;
    QString CoursesPath;
    std::unique_ptr<Data::ProfileFile> PlayersIni;
    std::unique_ptr<Data::ProfileFile> SettingsIni;
    QString CurrentPlayer;
    Core::HandicapIndex Index; // Index.Handicap is the last computed handicap index
};

extern TMainForm* MainForm;

} // namespace Linksmere
