/*
 * Builds the About box in the constructor but leaves the program title as a placeholder until the
 * box is about to run. Run() calls Prepare() to put the real title in and then blocks in exec(),
 * so whoever shows the dialog by another way must call Prepare() first. The Device List button
 * runs a second modal dialog on top, over the database that the main window holds, and this one
 * stays open beneath it.
 */
#include "programs/promwright/windows/AboutDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/windows/DeviceListDialog.h"
#include "programs/promwright/windows/SplashScreen.h"
#include "widgets/DialogButtons.h"

namespace promwright {

CAboutDlg::CAboutDlg(PromwrightMainWindow& window, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_window(window)
{
    setObjectName(QStringLiteral("CAboutDlgBase"));
    setWindowTitle(QStringLiteral("About"));
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("CAboutDlgBaseLayout"));
    grid->setContentsMargins(11, 11, 11, 11);
    auto* texts = new QVBoxLayout;
    auto* maker = new QLabel(QStringLiteral("Brenvok"), this);
    maker->setObjectName(QStringLiteral("TextLabel1"));
    // Placeholder text, replaced by Prepare().
    m_title = new QLabel(QStringLiteral("Text Label"), this);
    m_title->setObjectName(QStringLiteral("m_pTextLabel"));
    // font() gives a copy, so the changes take effect only once it is set back on the label.
    QFont bold = m_title->font();
    bold.setPointSize(10);
    bold.setBold(true);
    m_title->setFont(bold);
    texts->addWidget(maker);
    texts->addWidget(m_title);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("m_pIconPixmap"));
    picture->setAccessibleName(QStringLiteral("Promwright"));
    picture->setFrameStyle(QFrame::Box | QFrame::Sunken);
    picture->setPixmap(PromwrightPicture(238, 149));
    picture->setAlignment(Qt::AlignCenter);
    auto buttons = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QString());
    // A button in the action role neither accepts nor rejects the dialog, so its click needs a
    // connection of its own.
    QPushButton* list = widgets::AddDialogButton(buttons.box, QStringLiteral("&Device List"),
                                                 QStringLiteral("m_pDeviceListButton"), QDialogButtonBox::ActionRole);
    connect(list, &QPushButton::clicked, this, &CAboutDlg::OnDeviceList);
    grid->addLayout(texts, 0, 0);
    grid->addWidget(picture, 1, 0, Qt::AlignHCenter);
    grid->addWidget(buttons.box, 2, 0);
    setWindowIcon(PromwrightIcon());
}

void CAboutDlg::Prepare()
{
    m_title->setText(QString::fromLatin1(PromwrightMainWindow::GetTitle()));
}

int CAboutDlg::Run()
{
    Prepare();
    return exec();
}

void CAboutDlg::OnDeviceList()
{
    // The dialog keeps a reference to the window's device list; it is a local and is gone again
    // before this handler returns.
    CDeviceListDlg dialog(m_window.GetDeviceList());
    dialog.ShowDeviceList();
}

} // namespace promwright
