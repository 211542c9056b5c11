#include "programs/tarkon/dialogs/selectdevice/windows/DeviceEditorDialogs.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdlib>
#include <utility>

#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "widgets/DialogButtons.h"
#include "widgets/RangeSpinBox.h"

namespace dialogwindows {

namespace {

QString Number(int v)
{
    return QString::number(v);
}

int Value(const QLineEdit* edit)
{
    return edit->text().trimmed().toInt();
}

QLineEdit* Digits(QWidget* parent, const char* name)
{
    QLineEdit* e = NewEdit(parent, name);
    e->setValidator(new QIntValidator(0, 2147483647, e));
    return e;
}

class WindowEditors : public dialogs::CustomDeviceEditors {
public:
    WindowEditors(tarkon::ShellContext& context, QWidget* parent, const dialogs::CustomDeviceVariant& variant)
        : m_context(context), m_parent(parent), m_variant(variant)
    {
    }
    bool Edit1532Device(dialogs::Ieee1532DeviceFields& f) override
    {
        C1532DeviceInfoDlg dialog(m_context, f, m_parent);
        return Run(dialog, f);
    }
    bool EditCustomDevice(dialogs::CustomDeviceFields& f) override
    {
        CCustomDeviceDlg dialog(m_context, f, m_parent, m_variant);
        return Run(dialog, f);
    }
    bool EditSpiFlashDevice(dialogs::CustomSpiFlashFields& f) override
    {
        CCustomSPIFlashDlg dialog(m_context, f, m_parent);
        return Run(dialog, f);
    }

private:
    template <class Dialog, class Fields>
    static bool Run(Dialog& dialog, Fields& f)
    {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        f = dialog.Fields();
        return true;
    }
    tarkon::ShellContext& m_context;
    QWidget* m_parent;
    const dialogs::CustomDeviceVariant& m_variant;
};

} // namespace

CCustomDeviceDlg::CCustomDeviceDlg(tarkon::ShellContext& context, const dialogs::CustomDeviceFields& fields,
                                   QWidget* parent, const dialogs::CustomDeviceVariant& variant)
    : QDialog(parent), m_model(context, variant)
{
    m_model.fields = fields;
    setObjectName(QStringLiteral("CustomDeviceDlg"));
    setWindowTitle(QStringLiteral("Custom Device Information"));
    auto* outer = new QHBoxLayout(this);
    auto* main = new QWidget(this);
    auto* form = new QFormLayout(main);
    form->setContentsMargins(0, 0, 0, 0);
    m_fullName = NewEdit(main, "fullName");
    m_name = NewEdit(main, "name");
    m_id = NewEdit(main, "id");
    m_idMask = NewEdit(main, "idMask");
    m_idLength = Digits(main, "idLength");
    m_readId = NewEdit(main, "readId");
    m_bsdl = NewEdit(main, "bsdlFile");
    auto* browse = new QPushButton(QStringLiteral("&Browse"), main);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setAutoDefault(false);
    m_irLength = new QSpinBox(main);
    m_irLength->setObjectName(QStringLiteral("irLength"));
    m_operation = NewCombo(main, "operation");
    m_package = NewEdit(main, "package");
    m_comm = NewCombo(main, "comm");
    m_bypass = NewEdit(main, "bypassPattern");
    form->addRow(Buddy(main, "Device &Full Name: ", m_fullName), m_fullName);
    form->addRow(Buddy(main, "Device  &Name:", m_name), m_name);
    form->addRow(Buddy(main, "&Package :", m_package), m_package);
    form->addRow(Buddy(main, "Co&mm :", m_comm), m_comm);
    form->addRow(Buddy(main, "Device  &ID:", m_id), m_id);
    form->addRow(Buddy(main, "Device ID Mas&k:", m_idMask), m_idMask);
    form->addRow(Buddy(main, "ID &Length:", m_idLength), m_idLength);
    form->addRow(Buddy(main, "&Read ID Instruction:", m_readId), m_readId);
    auto* bsdlRow = new QHBoxLayout;
    bsdlRow->addWidget(m_bsdl);
    bsdlRow->addWidget(browse);
    form->addRow(Buddy(main, "BS&DL File (*.bsm, *.bsd):", m_bsdl), bsdlRow);
    form->addRow(Buddy(main, "Instruction Register Len&gth:", m_irLength), m_irLength);
    form->addRow(Buddy(main, "Op&eration:", m_operation), m_operation);
    form->addRow(Buddy(main, "Instruction B&YPASS Pattern: (Binary)", m_bypass), m_bypass);
    // Tab goes down the rows as they stand, the package and the interface
    // under the names.
    setTabOrder(m_name, m_package);
    setTabOrder(m_package, m_comm);
    setTabOrder(m_comm, m_id);
    auto* buttons = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), false).box;
    auto* optionalButton = widgets::AddDialogButton(buttons, QStringLiteral("Op&tional"), QStringLiteral("optional"),
                                                    QDialogButtonBox::ActionRole);
    form->addRow(buttons);
    outer->addWidget(main);

    m_optional = new QGroupBox(QStringLiteral("Device Information (Optional)"), this);
    auto* optional = new QFormLayout(m_optional);
    const char* labels[7] = {"Programming Time (msec)", "Erase Time (msec)", "Row Width", "Address Length",
                             "Usercode Length",         "BSCAN Length",      "Total Fuse"};
    const char* names[7] = {"programTime",    "eraseTime",   "rowWidth",  "addressLength",
                            "usercodeLength", "bscanLength", "totalFuses"};
    for (int i = 0; i < 7; ++i) {
        m_numbers[i] = Digits(m_optional, names[i]);
        optional->addRow(Buddy(m_optional, labels[i], m_numbers[i]), m_numbers[i]);
    }
    m_adapterVendor = NewEdit(m_optional, "adapterVendor");
    m_adapterName = NewEdit(m_optional, "adapterName");
    m_kestrad = NewEdit(m_optional, "kestradControl");
    optional->addRow(Buddy(m_optional, "Adapter Vendor", m_adapterVendor), m_adapterVendor);
    optional->addRow(Buddy(m_optional, "Adapter Name", m_adapterName), m_adapterName);
    optional->addRow(Buddy(m_optional, "Kestrad Control", m_kestrad), m_kestrad);
    outer->addWidget(m_optional);
    Open();

    connect(optionalButton, &QPushButton::clicked, this, [this] {
        m_optional->setVisible(!m_optional->isVisible());
        adjustSize();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        const std::string path = ChooseBsdlFile(this);
        if (!path.empty())
            m_bsdl->setText(widgets::PathToQt(path));
    });
    connect(m_bsdl, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_showing)
            return;
        Take();
        if (m_model.OnUpdateBsdlFile(widgets::PathFromQt(text)) >= 0)
            Show();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CCustomDeviceDlg::Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The variant's opening steps, after the fields are shown.
void CCustomDeviceDlg::Open()
{
    Show();
    const dialogs::CustomDeviceVariant& v = m_model.Variant();
    for (dialogs::CustomDeviceStep step : v.opening) {
        switch (step) {
        case dialogs::CustomDeviceStep::kProgramIcon: setWindowIcon(QApplication::windowIcon()); break;
        case dialogs::CustomDeviceStep::kCompactLayout: m_optional->hide(); break;
        case dialogs::CustomDeviceStep::kIrLengthRange:
            m_irLength->setRange(v.irLengthFrom, v.irLengthTo);
            m_irLength->setValue(m_model.fields.irLength);
            break;
        case dialogs::CustomDeviceStep::kOperationList: FillEntries(m_operation, v.operations, 0); break;
        case dialogs::CustomDeviceStep::kInterfaceList:
            FillEntries(m_comm, v.interfaces, m_model.InitialInterface());
            break;
        }
    }
}

bool CCustomDeviceDlg::OptionalShown() const
{
    return m_optional->isVisible();
}

void CCustomDeviceDlg::Show()
{
    m_showing = true;
    const dialogs::CustomDeviceFields& f = m_model.fields;
    m_fullName->setText(widgets::ToQt(f.fullName));
    m_name->setText(widgets::ToQt(f.name));
    m_id->setText(widgets::ToQt(f.id));
    m_idMask->setText(widgets::ToQt(f.idMask));
    m_idLength->setText(f.idLength != 0 ? Number(f.idLength) : QString());
    m_readId->setText(widgets::ToQt(f.readIdInstruction));
    if (widgets::PathFromQt(m_bsdl->text()) != f.bsdlFile)
        m_bsdl->setText(widgets::PathToQt(f.bsdlFile));
    m_irLength->setValue(f.irLength);
    m_package->setText(widgets::ToQt(f.package));
    m_bypass->setText(widgets::ToQt(f.bypassPattern));
    m_adapterVendor->setText(widgets::ToQt(f.adapterVendor));
    m_adapterName->setText(widgets::ToQt(f.adapterName));
    m_kestrad->setText(widgets::ToQt(f.kestradControl));
    const int numbers[7] = {f.programTime,    f.eraseTime,   f.rowWidth,  f.addressLength,
                            f.usercodeLength, f.bscanLength, f.totalFuses};
    for (int i = 0; i < 7; ++i)
        m_numbers[i]->setText(Number(numbers[i]));
    m_showing = false;
}

void CCustomDeviceDlg::Take()
{
    dialogs::CustomDeviceFields& f = m_model.fields;
    f.fullName = widgets::FromQt(m_fullName->text());
    f.name = widgets::FromQt(m_name->text());
    f.id = widgets::FromQt(m_id->text());
    f.idMask = widgets::FromQt(m_idMask->text());
    f.idLength = Value(m_idLength);
    f.readIdInstruction = widgets::FromQt(m_readId->text());
    f.irLength = m_irLength->value();
    f.package = widgets::FromQt(m_package->text());
    f.bypassPattern = widgets::FromQt(m_bypass->text());
    f.adapterVendor = widgets::FromQt(m_adapterVendor->text());
    f.adapterName = widgets::FromQt(m_adapterName->text());
    f.kestradControl = widgets::FromQt(m_kestrad->text());
    int* numbers[7] = {&f.programTime,    &f.eraseTime,   &f.rowWidth,  &f.addressLength,
                       &f.usercodeLength, &f.bscanLength, &f.totalFuses};
    for (int i = 0; i < 7; ++i)
        *numbers[i] = Value(m_numbers[i]);
}

void CCustomDeviceDlg::Ok()
{
    Take();
    if (m_model.OnOK(widgets::FromQt(m_operation->currentText()), widgets::FromQt(m_comm->currentText())))
        accept();
}

C1532DeviceInfoDlg::C1532DeviceInfoDlg(tarkon::ShellContext& context, const dialogs::Ieee1532DeviceFields& fields,
                                       QWidget* parent)
    : QDialog(parent), m_model(context)
{
    m_model.fields = fields;
    setObjectName(QStringLiteral("Ieee1532DeviceInfoDlg"));
    setWindowTitle(QStringLiteral("IEEE 1532 Device Information"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    struct Field {
        QLineEdit** edit;
        const char* label;
        const char* name;
    };
    const Field left[] = {
        {&m_name, "Device  &Name:", "name"},           {&m_description, "Device &Description: ", "description"},
        {&m_package, "&Package:", "package"},          {&m_id, "Device &ID:", "id"},
        {&m_idMask, "Device ID Mas&k:", "idMask"},     {&m_idLength, "ID &Length:", "idLength"},
        {&m_idInst, "&Read ID Inst:", "idInstruction"}};
    m_irLength = new widgets::RangeSpinBox(this, 0, 1000);
    m_irLength->setObjectName(QStringLiteral("irLength"));
    m_bypassLength = new widgets::RangeSpinBox(this, 0, 1000);
    m_bypassLength->setObjectName(QStringLiteral("bypassLength"));
    struct Number {
        QWidget* field;
        const char* label;
    };
    const Number right[] = {{NewEdit(this, "usercodeInstruction"), "&Usercode Inst:"},
                            {NewEdit(this, "usercodeMask"), "Usercode M&ask:"},
                            {m_irLength, "IR Lengt&h:"},
                            {NewEdit(this, "bypassInstruction"), "B&ypass Instruction: (Hex)"},
                            {m_bypassLength, "Bypass Len&gth:"},
                            {NewEdit(this, "bypassValue"), "Bypass DR &Value: (Hex)"}};
    m_usercodeInst = static_cast<QLineEdit*>(right[0].field);
    m_usercodeMask = static_cast<QLineEdit*>(right[1].field);
    m_bypassInst = static_cast<QLineEdit*>(right[3].field);
    m_bypassValue = static_cast<QLineEdit*>(right[5].field);
    int row = 0;
    for (const Field& f : left) {
        *f.edit = NewEdit(this, f.name);
        grid->addWidget(Buddy(this, f.label, *f.edit), row, 0);
        grid->addWidget(*f.edit, row++, 1);
    }
    row = 0;
    for (const Number& f : right) {
        grid->addWidget(Buddy(this, f.label, f.field), row, 2);
        grid->addWidget(f.field, row++, 3);
    }
    m_idLength->setValidator(new QIntValidator(0, 1000, m_idLength));
    m_bsdl = NewEdit(this, "bsdlFile");
    auto* browse = new QPushButton(QStringLiteral("&Browse"), this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setAutoDefault(false);
    layout->addWidget(Buddy(this, "BSDL File (*.bsm or *.bsd):", m_bsdl));
    auto* bsdlRow = new QHBoxLayout;
    bsdlRow->addWidget(m_bsdl);
    bsdlRow->addWidget(browse);
    layout->addLayout(bsdlRow);
    auto* buttons = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), false).box;
    layout->addWidget(buttons);

    m_showing = true;
    m_model.OnInitDialog();
    m_showing = false;
    Show();
    connect(browse, &QPushButton::clicked, this, [this] {
        const std::string path = ChooseBsdlFile(this);
        if (path.empty())
            return;
        Take();
        m_model.OnBrowse(path);
        Show();
    });
    connect(m_bsdl, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_showing)
            return;
        Take();
        m_model.texts.bsdlFile = widgets::PathFromQt(text);
        m_model.OnBsdlFileChanged(m_model.texts.bsdlFile);
        Show();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &C1532DeviceInfoDlg::Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void C1532DeviceInfoDlg::Show()
{
    m_showing = true;
    const auto& t = m_model.texts;
    const std::pair<QLineEdit*, const std::string*> fields[] = {{m_name, &t.name},
                                                                {m_description, &t.description},
                                                                {m_package, &t.package},
                                                                {m_idLength, &t.idLength},
                                                                {m_id, &t.id},
                                                                {m_usercodeInst, &t.usercodeInstruction},
                                                                {m_usercodeMask, &t.usercodeMask},
                                                                {m_idInst, &t.idInstruction},
                                                                {m_idMask, &t.idMask},
                                                                {m_bypassInst, &t.bypassInstruction},
                                                                {m_bypassValue, &t.bypassValue}};
    for (const auto& [edit, text] : fields)
        edit->setText(widgets::ToQt(*text));
    for (const auto& [spin, text] : {std::pair{m_irLength, &t.irLength}, std::pair{m_bypassLength, &t.bypassLength}})
        spin->setValue(text->empty() ? -1 : static_cast<int>(std::strtoul(text->c_str(), nullptr, 10)));
    if (widgets::PathFromQt(m_bsdl->text()) != t.bsdlFile)
        m_bsdl->setText(widgets::PathToQt(t.bsdlFile));
    m_showing = false;
}

void C1532DeviceInfoDlg::Take()
{
    auto& t = m_model.texts;
    const std::pair<QLineEdit*, std::string*> fields[] = {{m_name, &t.name},
                                                          {m_description, &t.description},
                                                          {m_package, &t.package},
                                                          {m_idLength, &t.idLength},
                                                          {m_id, &t.id},
                                                          {m_usercodeInst, &t.usercodeInstruction},
                                                          {m_usercodeMask, &t.usercodeMask},
                                                          {m_idInst, &t.idInstruction},
                                                          {m_idMask, &t.idMask},
                                                          {m_bypassInst, &t.bypassInstruction},
                                                          {m_bypassValue, &t.bypassValue}};
    for (const auto& [edit, text] : fields)
        *text = widgets::FromQt(edit->text());
    for (const auto& [spin, text] : {std::pair{m_irLength, &t.irLength}, std::pair{m_bypassLength, &t.bypassLength}})
        *text = spin->value() < 0 ? std::string() : std::to_string(spin->value());
    t.bsdlFile = widgets::PathFromQt(m_bsdl->text());
}

void C1532DeviceInfoDlg::Ok()
{
    Take();
    if (m_model.OnOK())
        accept();
}

CCustomSPIFlashDlg::CCustomSPIFlashDlg(tarkon::ShellContext& context, const dialogs::CustomSpiFlashFields& fields,
                                       QWidget* parent)
    : QDialog(parent), m_model(context)
{
    m_model.fields = fields;
    m_model.OnInitDialog();
    setObjectName(QStringLiteral("CustomSpiFlashDlg"));
    setWindowTitle(QStringLiteral("Custom SPI Serial Flash Device"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    const auto& t = m_model.texts;
    m_description = NewEdit(this, "description", t.description);
    m_name = NewEdit(this, "name", t.name);
    m_package = NewEdit(this, "package", t.package);
    m_vendor = NewCombo(this, "vendor");
    m_density = NewCombo(this, "density");
    m_id = NewEdit(this, "id", t.id);
    m_sector = NewCombo(this, "sectorSize");
    FillEntries(m_density, dialogs::CustomSpiFlashModel::Densities(), 0);
    FillEntries(m_vendor, dialogs::CustomSpiFlashModel::Vendors(), 0);
    FillEntries(m_sector, dialogs::CustomSpiFlashModel::SectorSizes(), 1);
    m_vendor->lineEdit()->setText(widgets::ToQt(t.vendor));
    m_density->lineEdit()->setText(widgets::ToQt(t.density));
    form->addRow(Buddy(this, "SPI Flash Device &Description (Ex: M25P32-VMF6G) ", m_description), m_description);
    form->addRow(Buddy(this, "SPI Flash Device &Name (Ex:SPI-M25P32)", m_name), m_name);
    form->addRow(Buddy(this, "&Package (Ex: 16-pin SOIC)", m_package), m_package);
    form->addRow(Buddy(this, "SPI Flash Device &Vendor (Ex: STMicro)", m_vendor), m_vendor);
    form->addRow(Buddy(this, "Device D&ensity (Ex: 32 MBits)", m_density), m_density);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(m_id);
    idRow->addWidget(new QLabel(QStringLiteral("Hex"), this));
    form->addRow(Buddy(this, "SPI Flash Device &ID (Ex: 0x15)", m_id), idRow);
    auto* sectorRow = new QHBoxLayout;
    sectorRow->addWidget(m_sector);
    sectorRow->addWidget(new QLabel(QStringLiteral("Bytes"), this));
    form->addRow(Buddy(this, "&Byte Per Sector (Ex: 65536)", m_sector), sectorRow);
    auto* buttons = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), false).box;
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCustomSPIFlashDlg::Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CCustomSPIFlashDlg::Ok()
{
    auto& t = m_model.texts;
    t.name = widgets::FromQt(m_name->text());
    t.id = widgets::FromQt(m_id->text());
    t.vendor = widgets::FromQt(m_vendor->currentText());
    t.description = widgets::FromQt(m_description->text());
    t.package = widgets::FromQt(m_package->text());
    t.density = widgets::FromQt(m_density->currentText());
    t.sectorSize = widgets::FromQt(m_sector->currentText());
    if (m_model.OnOK())
        accept();
}

std::unique_ptr<dialogs::CustomDeviceEditors>
MakeWindowCustomDeviceEditors(tarkon::ShellContext& context, QWidget* parent, const dialogs::CustomDeviceVariant& variant)
{
    return std::make_unique<WindowEditors>(context, parent, variant);
}

} // namespace dialogwindows
