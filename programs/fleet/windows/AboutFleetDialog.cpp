/*
 * Builds a fixed dialog with the program's icon beside its version text and an OK button below;
 * there is no state to keep.
 */
#include "programs/fleet/windows/AboutFleetDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "programs/fleet/windows/FleetPictures.h"
#include "widgets/DialogButtons.h"

namespace fleet {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Tarkon_Fleet"));
    setObjectName(QStringLiteral("AboutDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(FleetIcon().pixmap(32, 32));
    // A pixmap label has no text for a screen reader to announce, so the name is given here.
    icon->setAccessibleName(QStringLiteral("Tarkon_Fleet"));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(QStringLiteral("Tarkon_Fleet Version 1.0"), this);
    text->setObjectName(QStringLiteral("version"));
    row->addWidget(text, 1);
    layout->addLayout(row);
    layout->addWidget(widgets::MakeOkCancel(this, QStringLiteral("OK"), QString()).box);
}

} // namespace fleet
