#include "programs/tarkon/dialogs/selectdevice/windows/SelectDeviceDialog.h"

#include "programs/tarkon/dialogs/ChoiceBox.h"

#include <algorithm>

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "widgets/Combos.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogParts.h"
#include "widgets/QtText.h"

namespace dialogwindows {

SelectDeviceForm::SelectDeviceForm(tarkon::ShellContext& context, dialogs::SelectDeviceKind kind, QWidget* parent,
                                   const dialogs::SelectDeviceVariant& variant)
    : QDialog(parent), m_model(context, kind, variant)
{
    using dialogs::SelectDeviceKind;
    setObjectName(kind == SelectDeviceKind::Plain    ? QStringLiteral("SelectDeviceDlg")
                  : kind == SelectDeviceKind::Vendor ? QStringLiteral("SelectVendorDeviceDlg")
                                                     : QStringLiteral("SelectDeviceCompactDlg"));
    setWindowTitle(QStringLiteral("Select Device"));
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    auto* top = new QWidget(this);
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(0, 0, 0, 0);

    m_family = NewCombo(top, "family");
    m_device = NewCombo(top, "device");
    m_package = NewCombo(top, "package");
    for (widgets::CMultiColumnCombo* typed : {m_family, m_device, m_package})
        typed->SetKeepTypedCase(true);
    m_description = new QLineEdit(top);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setReadOnly(true);
    m_description->setAlignment(Qt::AlignCenter);

    const bool compact = kind == SelectDeviceKind::Compact;
    auto* buttons = widgets::MakeOkCancel(this, QStringLiteral("&OK"),
                                          compact ? QStringLiteral("Close") : QStringLiteral("&Cancel"), false)
                        .box;
    buttons->setOrientation(compact ? Qt::Horizontal : Qt::Vertical);
    connect(buttons, &QDialogButtonBox::accepted, this, &SelectDeviceForm::Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (compact) {
        int row = 0;
        for (auto [label, field] : {std::pair<const char*, QWidget*>{"Device &Family", m_family},
                                    {"&Device", m_device},
                                    {"&Package", m_package},
                                    {"Device D&escription", m_description}}) {
            grid->addWidget(Buddy(top, label, field), row++, 0);
            grid->addWidget(field, row++, 0);
        }
        grid->addWidget(buttons, row, 0);
        outer->addWidget(top);
    } else {
        const bool vendor = kind == SelectDeviceKind::Vendor;
        grid->addWidget(Buddy(top, "Device &Family", m_family), 0, 0);
        grid->addWidget(m_family, 1, 0);
        if (vendor) {
            m_vendor = NewCombo(top, "vendor");
            grid->addWidget(Buddy(top, "&Vendor", m_vendor), 2, 0);
            grid->addWidget(m_vendor, 3, 0);
        }
        grid->addWidget(Buddy(top, "&Device", m_device), 0, 1);
        grid->addWidget(m_device, 1, 1);
        grid->addWidget(Buddy(top, vendor ? "&Package" : variant.packageLabel.c_str(), m_package), 2, 1);
        if (!variant.adapterLabel.empty() && !vendor) {
            m_adapter = NewCombo(top, "adapter");
            grid->addWidget(Buddy(top, variant.adapterLabel.c_str(), m_adapter), 2, 0);
            grid->addWidget(m_adapter, 3, 0);
        }
        grid->addWidget(m_package, 3, 1);
        grid->addWidget(Buddy(top, "Device D&escription", m_description), 4, 1);
        grid->addWidget(m_description, 5, 1);
        grid->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
        auto* advanced = new QPushButton(top);
        advanced->setObjectName(QStringLiteral("advanced"));
        advanced->setAutoDefault(false);
        advanced->setAccessibleName(QStringLiteral("Advanced"));
        grid->addWidget(advanced, 5, 2);
        outer->addWidget(top);

        auto* group = new QGroupBox(QStringLiteral("Device Information"), this);
        auto* groupLayout = new QVBoxLayout(group);
        m_info = new widgets::CEditListBox(group);
        m_info->setObjectName(QStringLiteral("deviceInformation"));
        m_info->setAccessibleName(QStringLiteral("Device Information"));
        m_info->setMinimumHeight(220);
        groupLayout->addWidget(m_info);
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
        connect(advanced, &QPushButton::clicked, this, [this] { FitInformation(); });
    }

    connect(m_family, &QComboBox::activated, this, [this](int i) { m_model.PickFamily(i), Show(); });
    connect(m_device, &QComboBox::activated, this, [this](int i) { m_model.PickDevice(i), Show(); });
    connect(m_package, &QComboBox::activated, this, [this](int i) { m_model.PickPackage(i), Show(); });
    if (m_vendor)
        connect(m_vendor, &QComboBox::activated, this, [this](int i) { m_model.PickVendor(i), Show(); });
    const auto typed = [this](widgets::CMultiColumnCombo* combo,
                              void (dialogs::SelectDeviceModel::*handler)(const std::string&)) {
        connect(combo, &QComboBox::editTextChanged, this, [this, handler](const QString& text) {
            if (m_showing)
                return;
            (m_model.*handler)(widgets::FromQt(text));
            Show();
        });
        // Blanks typed after a name wait for a longer one; leaving the box
        // (Tab, Enter) settles on the name as typed, so that the box, the
        // lists under it and OK agree on one entry.
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, combo, handler] {
            if (m_showing)
                return;
            const std::string shown = widgets::FromQt(combo->currentText());
            const std::string name = dialogs::Trimmed(shown);
            if (name == shown || name.empty())
                return;
            (m_model.*handler)(name);
            Show();
        });
    };
    typed(m_family, &dialogs::SelectDeviceModel::OnEditchangeFamily);
    typed(m_device, &dialogs::SelectDeviceModel::OnEditchangeDevice);
    typed(m_package, &dialogs::SelectDeviceModel::OnEditchangePackage);
}

SelectDeviceForm::~SelectDeviceForm()
{
    // The dialog hides as its base part goes, and the box losing the focus
    // then finishes its edit: the form is gone by then and must not hear it.
    for (widgets::CMultiColumnCombo* combo : {m_family, m_device, m_package})
        if (combo && combo->lineEdit())
            combo->lineEdit()->disconnect(this);
}

bool SelectDeviceForm::IsExpanded() const
{
    return m_expanding && m_expanding->IsExpanded();
}

bool SelectDeviceForm::Initialise()
{
    m_initialised = true;
    const bool ok = m_model.OnInitDialog();
    Show();
    return ok;
}

int SelectDeviceForm::exec()
{
    if (!m_initialised)
        Initialise();
    return QDialog::exec();
}

void SelectDeviceForm::Show()
{
    m_showing = true;
    ShowBox(m_family, m_model.family);
    if (m_vendor)
        ShowBox(m_vendor, m_model.vendor);
    ShowBox(m_device, m_model.device);
    ShowBox(m_package, m_model.package);
    if (m_adapter)
        ShowBox(m_adapter, m_model.adapter);
    m_description->setText(widgets::ToQt(m_model.description));
    if (m_info) {
        m_info->clear();
        m_rows.clear();
        for (const dialogs::DeviceInfoRow& r : m_model.info.rows) {
            auto item = std::make_unique<widgets::CEditListItem>();
            item->caption = r.label;
            item->value = r.value;
            item->kind = r.kind;
            item->options = r.options;
            m_info->AddItem(item.get());
            m_rows.push_back(std::move(item));
        }
        if (m_model.info.choiceHidden)
            m_info->HideCombo(true);
        FitInformation();
    }
    m_showing = false;
}

void SelectDeviceForm::FitInformation()
{
    if (!m_info || !IsExpanded())
        return;
    // The list's captions whole in its left half: the dialog grows as far as
    // the screen has room.
    layout()->activate();
    const int missing = m_info->sizeHint().width() - m_info->width();
    if (missing <= 0)
        return;
    const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    setFixedSize(std::min(width() + missing, room.width() * 9 / 10), height());
}

void SelectDeviceForm::Ok()
{
    m_model.family.text = widgets::FromQt(m_family->currentText());
    m_model.device.text = widgets::FromQt(m_device->currentText());
    m_model.package.text = widgets::FromQt(m_package->currentText());
    if (m_model.OnOK())
        accept();
}

} // namespace dialogwindows
