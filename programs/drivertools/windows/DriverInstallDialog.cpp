/*
 * Builds the install window and turns its buttons into calls on the driver checks. The constructor
 * lays out the widgets and ends by selecting a first choice through Choose, which keeps the stored
 * choice and the radio buttons in step. Install and Uninstall both go to Run, which hands that
 * choice and the stored places to the matching check, keeps its result code and shows its messages
 * one after another. The two start options are display only: no signal of theirs is connected.
 */
#include "programs/drivertools/windows/DriverInstallDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "programs/drivertools/windows/DriverToolPictures.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"

namespace drivertools {

CDriverInstallDlg::CDriverInstallDlg(DriverPlaces places, QWidget* parent)
    : QDialog(parent), m_places(std::move(places))
{
    setWindowTitle(QStringLiteral("BVK Drivers Install/Uninstall"));
    setObjectName(QStringLiteral("DriverInstallDialog"));
    setWindowIcon(DriverInstallerIcon());
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(DriverInstallerPicture());
    picture->setAccessibleName(QStringLiteral("Driver installer"));
    top->addWidget(picture, 0, Qt::AlignTop);

    auto* options = new QVBoxLayout;
    auto* drivers = new QGroupBox(QStringLiteral("Driver(s) Installation Options:"), this);
    auto* driverLayout = new QVBoxLayout(drivers);
    const struct {
        DriverChoice choice;
        const char* text;
        const char* name;
    } choices[] = {{DriverChoice::kParallel, "BVK Windows Parallel Port Driver", "parallelDriver"},
                   {DriverChoice::kBvkUsb, "BVK Windows USB Driver", "bvkUsbDriver"},
                   {DriverChoice::kFtdi, "FTDI Windows USB Driver", "ftdiDriver"},
                   {DriverChoice::kAll, "All Drivers", "allDrivers"}};
    for (const auto& c : choices) {
        auto* radio = new QRadioButton(QString::fromLatin1(c.text), drivers);
        radio->setObjectName(QString::fromLatin1(c.name));
        radio->setAccessibleName(QString::fromLatin1(c.text));
        // The enumerator's value is the index, so the four choices must have distinct values from
        // 0 to 3; a fifth needs a larger array and a wider loop in Choose.
        m_choices[static_cast<int>(c.choice)] = radio;
        driverLayout->addWidget(radio);
        // Copied because the lambda outlives this loop and the local table that c refers to.
        const DriverChoice choice = c.choice;
        connect(radio, &QRadioButton::clicked, this, [this, choice] { Choose(choice); });
    }
    options->addWidget(drivers);

    auto* start = new QGroupBox(QStringLiteral("Parallel Port Driver Installation Options:"), this);
    start->setToolTip(QStringLiteral("The parallel ports belong to the kernel's ppdev driver, which has no service "
                                     "of the suite to start."));
    auto* startLayout = new QVBoxLayout(start);
    auto* onDemand = new QRadioButton(QStringLiteral("Driver's service starts on demand only ( Default )"), start);
    onDemand->setObjectName(QStringLiteral("startOnDemand"));
    auto* atStartup = new QRadioButton(QStringLiteral("Driver's service starts during startup of the system."), start);
    atStartup->setObjectName(QStringLiteral("startAtStartup"));
    onDemand->setChecked(true);
    startLayout->addWidget(onDemand);
    startLayout->addWidget(new QLabel(QStringLiteral("( System Standby Mode Support )"), start));
    startLayout->addWidget(atStartup);
    startLayout->addWidget(new QLabel(QStringLiteral("( Backwards Compatible )"), start));
    // Disabling the group disables both radio buttons in it, so the default checked above stays as
    // it is.
    start->setEnabled(false);
    options->addWidget(start);
    top->addLayout(options, 1);
    layout->addLayout(top);

    const widgets::OkCancel buttons = widgets::MakeOkCancel(this, QString(), QStringLiteral("&Close"));
    QPushButton* install = widgets::AddDialogButton(buttons.box, QStringLiteral("&Install"),
                                                    QStringLiteral("install"), QDialogButtonBox::ActionRole);
    QPushButton* uninstall = widgets::AddDialogButton(buttons.box, QStringLiteral("&Uninstall"),
                                                      QStringLiteral("uninstall"), QDialogButtonBox::ActionRole);
    install->setDefault(true);
    connect(install, &QPushButton::clicked, this, [this] { Run(true); });
    connect(uninstall, &QPushButton::clicked, this, [this] { Run(false); });
    layout->addWidget(buttons.box);
    // Must follow the loop that fills m_choices, since Choose dereferences all four pointers.
    Choose(DriverChoice::kAll);
    // The arrow keys move the choice from here.
    m_choices[static_cast<int>(DriverChoice::kAll)]->setFocus();
}

void CDriverInstallDlg::Choose(DriverChoice choice)
{
    // Setting the checks from code emits toggled but not clicked, so the handlers connected in the
    // constructor do not call back into here. For a choice of value 2 the loop passes false,
    // false, true, false.
    m_choice = choice;
    for (int i = 0; i < 4; ++i)
        m_choices[i]->setChecked(i == static_cast<int>(choice));
}

void CDriverInstallDlg::Run(bool install)
{
    std::vector<DriverMessage> messages;
    // Each press overwrites the result, so ResultCode reports the latest run only. The result is
    // stored before any box opens and does not depend on whether there are messages.
    m_result = install ? InstallDriver(m_choice, m_places, messages) : UninstallDriver(m_choice, m_places, messages);
    for (const DriverMessage& m : messages) {
        // A fresh modal box for each message: exec returns when the user closes it, so the
        // messages appear one at a time in the order the check added them.
        QMessageBox box(m.error ? QMessageBox::Critical : QMessageBox::Information, widgets::ToQt(m.caption),
                        widgets::ToQt(m.text), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("DriverMessageBox"));
        box.exec();
    }
}

} // namespace drivertools
