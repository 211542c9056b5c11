#include "programs/tarkon/shell/windows/AboutDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Blanks.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/output/SystemInfo.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/support/UpdateCheck.h"
#include "programs/tarkon/shell/windows/AutoUpgrade.h"
#include "programs/tarkon/shell/windows/ShellPictures.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "widgets/Controls.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"

namespace tarkon {
namespace {

constexpr const char* kAboutNotice = "Copyright (C) Brenvok. All rights reserved.";
constexpr const char* kAboutLegalNotice =
    "This program is protected by copyright law. Reproducing or distributing it, or any part of it, without "
    "the maker's leave is not permitted.";

QLabel* Label(const std::string& text, const char* name, QWidget* parent)
{
    auto* l = new QLabel(widgets::ToQt(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

std::string SettingOr(ShellContext& context, const char* key, const char* fallback)
{
    const std::string stored = ReadSetting(context, "Support", key);
    const std::string value(bkit::TrimSpace(stored));
    return value.empty() ? fallback : value;
}

} // namespace

CTarkonAboutDlg::CTarkonAboutDlg(ShellContext& context, QWidget* parent, std::function<void(QWidget*)> devicesList)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(widgets::ToQt("About Tarkon\xAE System"));
    setWindowIcon(ProgramIcon());
    auto* layout = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setAccessibleName(QStringLiteral("Tarkon"));
    icon->setPixmap(ProgramIcon().pixmap(QSize(32, 32), devicePixelRatioF()));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->addWidget(Label(std::string(kProgramTitle) + " Version:   " + kProgramVersion, "ProgramVersion", this));
    names->addWidget(Label(kAboutNotice, "Notice", this));
    names->addWidget(Label("Brenvok", "Maker", this));
    const std::string database = context.g_pDeviceList && context.g_pDeviceList->GetVersion()
                                     ? std::string(bkit::TrimSpace(context.g_pDeviceList->GetVersion()))
                                     : std::string();
    names->addWidget(Label("Devices Support List Version: " + database, "DatabaseVersion", this));
    head->addLayout(names, 1);
    layout->addLayout(head);

    auto* group = new QGroupBox(QStringLiteral("System Resource Information"), this);
    auto* groupLayout = new QVBoxLayout(group);
    const SystemAboutForm form = BuildSystemAboutForm(context.readSystemSources());
    groupLayout->addWidget(Label(form.systemText, "SystemText", group));
    groupLayout->addWidget(Label("Total Physical Memory  " + form.memoryText, "MemoryText", group));
    groupLayout->addWidget(Label("Current Drive Disk Space  " + form.diskText, "DiskText", group));
    layout->addWidget(group);

    QLabel* legal = Label(kAboutLegalNotice, "LegalNotice", this);
    legal->setWordWrap(true);
    layout->addWidget(legal);

    const std::string site = SettingOr(context, "Web Site", kDefaultWebSite);
    auto* link = new widgets::CHyperLink(this);
    link->setObjectName(QStringLiteral("WebSite"));
    link->SetText(site);
    link->SetURL(site);
    link->SetTextColor(Qt::blue);
    link->SetHoverColor(Qt::red);
    link->SetAlignment(0, 1);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(18);
    font.setBold(true);
    link->setFont(font);
    link->setMinimumHeight(24);
    layout->addWidget(link);

    QDialogButtonBox* buttons = widgets::MakeOkCancel(this, QStringLiteral("OK"), QString()).box;
    QPushButton* devices = widgets::AddDialogButton(buttons, QStringLiteral("&Devices List"),
                                                    QStringLiteral("DevicesList"), QDialogButtonBox::ActionRole);
    // A program that hands in no list has nothing to show there.
    devices->setEnabled(devicesList != nullptr);
    if (devicesList)
        connect(devices, &QPushButton::clicked, this, [this, devicesList] { devicesList(this); });
    QPushButton* update = widgets::AddDialogButton(buttons, QStringLiteral("Auto Update"), QStringLiteral("AutoUpdate"),
                                                   QDialogButtonBox::ActionRole);
    update->setVisible(OffersAutoUpdate(kProgramVersion));
    connect(update, &QPushButton::clicked, this, [this, &context] {
        TarkonWidgetHost host(context);
        CAutoUpgrade upgrade(host);
        upgrade.CheckForUpgrade(SettingOr(context, "Update Address", kDefaultUpdateAddress), CAutoUpgrade::kVersionFile,
                                kProgramVersion, context.g_strWorkingDir);
    });
    layout->addWidget(buttons);
}

} // namespace tarkon
