#include "programs/tarkon/dialogs/selectdevice/windows/DatabaseDeviceDialog.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "programs/tarkon/dialogs/selectdevice/windows/DeviceEditorDialogs.h"
#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogParts.h"

namespace dialogwindows {

CDatabaseDeviceDlg::CDatabaseDeviceDlg(tarkon::ShellContext& context, QWidget* parent,
                                       dialogs::CustomDeviceEditors* editors, const DatabaseDeviceVariant& variant)
    : QDialog(parent)
{
    if (!editors) {
        m_ownEditors = MakeWindowCustomDeviceEditors(
            context, this, variant.customDevice ? *variant.customDevice : dialogs::TarkonCustomDevice());
        editors = m_ownEditors.get();
    }
    m_model = variant.model ? variant.model(context, *editors)
                            : std::make_unique<dialogs::DatabaseDeviceModel>(context, *editors);
    setObjectName(QStringLiteral("DatabaseDeviceDlg"));
    setWindowTitle(QStringLiteral("Add/Remove Device(s) in Database List"));
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    auto* top = new QWidget(this);
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(0, 0, 0, 0);
    m_family = NewCombo(top, "family");
    m_device = NewCombo(top, "device");
    m_package = NewCombo(top, "package");
    m_description = NewEdit(top, "description");
    m_description->setReadOnly(true);
    grid->addWidget(Buddy(top, "Device &Family", m_family), 0, 0);
    grid->addWidget(m_family, 1, 0);
    grid->addWidget(Buddy(top, "&Device", m_device), 2, 0);
    grid->addWidget(m_device, 3, 0);
    grid->addWidget(Buddy(top, "&Package", m_package), 4, 0);
    grid->addWidget(m_package, 5, 0);
    grid->addWidget(Buddy(top, "Device Descr&iption", m_description), 6, 0);
    grid->addWidget(m_description, 7, 0);

    auto* buttons = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), false).box;
    buttons->setOrientation(Qt::Vertical);
    QPushButton* add =
        widgets::AddDialogButton(buttons, QStringLiteral("&Add"), QStringLiteral("add"), QDialogButtonBox::ActionRole);
    QPushButton* remove = widgets::AddDialogButton(buttons, QStringLiteral("&Remove"), QStringLiteral("remove"),
                                                   QDialogButtonBox::ActionRole);
    QPushButton* edit = widgets::AddDialogButton(buttons, QStringLiteral("&Edit"), QStringLiteral("edit"),
                                                 QDialogButtonBox::ActionRole);
    QPushButton* advanced =
        widgets::AddDialogButton(buttons, QString(), QStringLiteral("advanced"), QDialogButtonBox::ActionRole);
    advanced->setAccessibleName(QStringLiteral("Advanced"));
    for (QPushButton* b : {add, remove, edit, advanced})
        b->setAutoDefault(false);
    grid->addWidget(buttons, 0, 1, 8, 1, Qt::AlignTop);
    outer->addWidget(top);

    auto* group = new QGroupBox(QStringLiteral("Device Information"), this);
    auto* form = new QGridLayout(group);
    const char* labels[dialogs::kInfoFieldCount] = {"Programming Time (msec)", "Erase Time (msec)",
                                                    "Address Length",          "Row Width",
                                                    "Device ZEV ID:",          "ZEV ID Length",
                                                    "Device JTAG ID:",         "JTAG ID Length",
                                                    "Instruction Length",      "Usercode Length"};
    const char* names[dialogs::kInfoFieldCount] = {
        "programmingTime", "eraseTime", "addressLength", "rowWidth",          "zevId",
        "zevIdLength",     "jtagId",    "jtagIdLength",  "instructionLength", "usercodeLength"};
    for (int i = 0; i < dialogs::kInfoFieldCount; ++i) {
        m_info[i] = NewEdit(group, names[i]);
        m_info[i]->setReadOnly(true);
        form->addWidget(Buddy(group, labels[i], m_info[i]), i / 2, (i % 2) * 2);
        form->addWidget(m_info[i], i / 2, (i % 2) * 2 + 1);
    }
    outer->addWidget(group);

    // The compact size ends at the divider: the full width, down to the
    // bottom of the choice part.
    auto* divider = new QFrame(this);
    const QSize full = sizeHint();
    resize(full);
    const QMargins m = outer->contentsMargins();
    divider->setGeometry(0, 0, full.width(), m.top() + top->sizeHint().height() + m.bottom());
    m_expanding = new widgets::CExpandingDialog(this, divider, advanced, QStringLiteral("Advanced >>"),
                                                QStringLiteral("Advanced <<"), true);
    m_expanding->FoldAlso(group);

    connect(m_family, &QComboBox::activated, this, [this](int i) { m_model->PickFamily(i), Show(); });
    connect(m_device, &QComboBox::activated, this, [this](int i) { m_model->PickDevice(i), Show(); });
    connect(m_package, &QComboBox::activated, this, [this](int i) { m_model->PickPackage(i), Show(); });
    const auto typed = [this](widgets::CMultiColumnCombo* combo,
                              void (dialogs::DatabaseDeviceModel::*handler)(const std::string&)) {
        connect(combo, &QComboBox::editTextChanged, this, [this, handler](const QString& text) {
            if (m_showing)
                return;
            ((*m_model).*handler)(widgets::FromQt(text));
            Show();
        });
    };
    typed(m_family, &dialogs::DatabaseDeviceModel::OnEditchangeFamily);
    typed(m_device, &dialogs::DatabaseDeviceModel::OnEditchangeDevice);
    typed(m_package, &dialogs::DatabaseDeviceModel::OnEditchangePackage);
    connect(add, &QPushButton::clicked, this, [this] { m_model->OnAdd(), Show(); });
    connect(remove, &QPushButton::clicked, this, [this] { m_model->OnRemove(), Show(); });
    connect(edit, &QPushButton::clicked, this, [this] { m_model->OnEdit(), Show(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CDatabaseDeviceDlg::Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_model->OnInitDialog();
    Show();
}

CDatabaseDeviceDlg::~CDatabaseDeviceDlg() = default;

bool CDatabaseDeviceDlg::IsExpanded() const
{
    return m_expanding->IsExpanded();
}

void CDatabaseDeviceDlg::Show()
{
    m_showing = true;
    ShowBox(m_family, m_model->family);
    ShowBox(m_device, m_model->device);
    ShowBox(m_package, m_model->package);
    m_description->setText(widgets::ToQt(m_model->description));
    for (int i = 0; i < dialogs::kInfoFieldCount; ++i)
        m_info[i]->setText(widgets::ToQt(m_model->info[static_cast<std::size_t>(i)]));
    m_showing = false;
}

void CDatabaseDeviceDlg::Ok()
{
    m_model->family.text = widgets::FromQt(m_family->currentText());
    m_model->device.text = widgets::FromQt(m_device->currentText());
    m_model->package.text = widgets::FromQt(m_package->currentText());
    if (m_model->OnOK())
        accept();
}

} // namespace dialogwindows
