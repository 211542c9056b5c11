#include "programs/tarkon/shell/windows/QtStepDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "fusedata/SvpData.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "widgets/GuiCall.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"

namespace {

bool AllHex(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// OK checks before it closes, so the caller takes the box's accepted.
QDialogButtonBox* Buttons(QDialog* dialog, bool withOk)
{
    if (withOk) {
        QDialogButtonBox* box = widgets::MakeOkCancel(dialog, QStringLiteral("OK"), QStringLiteral("Cancel"), false).box;
        QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        return box;
    }
    QDialogButtonBox* box = widgets::MakeOkCancel(dialog, QString(), QString(), false).box;
    QPushButton* close =
        widgets::AddDialogButton(box, QStringLiteral("&Close"), QStringLiteral("close"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace

std::string CRegisterValueDlg::Caption(engine::RegisterEditor editor)
{
    switch (editor) {
    case engine::RegisterEditor::kControlRegister0:
        return "Control Register 0";
    case engine::RegisterEditor::kControlRegister1:
        return "Control Register 1";
    case engine::RegisterEditor::kFeatureBits:
        return "Feature Bits";
    case engine::RegisterEditor::kMfgRegister:
    case engine::RegisterEditor::kMfgRegisterEdit:
        return "Manufacturing Register";
    case engine::RegisterEditor::kConfigRegister:
        return "Config Register";
    case engine::RegisterEditor::kMesFuses:
        return "MES Register";
    case engine::RegisterEditor::kFeatureRow:
        return "Feature Row";
    }
    return "Register";
}

bool CRegisterValueDlg::ShowsOnly(const engine::RegisterEdit& request)
{
    return request.readBack || request.mode != 2 || request.editor == engine::RegisterEditor::kMesFuses ||
           request.editor == engine::RegisterEditor::kFeatureRow;
}

CRegisterValueDlg::CRegisterValueDlg(const engine::RegisterEdit& request, QWidget* parent)
    : QDialog(parent), m_given(request.value)
{
    setObjectName(QStringLiteral("RegisterValueDlg"));
    setWindowTitle(widgets::ToQt(Caption(request.editor)));
    const bool showsOnly = ShowsOnly(request);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Device:"), new QLabel(widgets::ToQt(request.device), this));
    m_edit = new QLineEdit(widgets::ToQt(request.value), this);
    m_edit->setObjectName(QStringLiteral("value"));
    m_edit->setReadOnly(showsOnly);
    // A read value of hexadecimal digits keeps its length: the register's.
    if (!m_given.empty() && AllHex(m_given)) {
        m_edit->setMaxLength(static_cast<int>(m_given.size()));
        m_edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), m_edit));
    }
    auto* label = new QLabel(QStringLiteral("&Value (hexadecimal):"), this);
    label->setBuddy(m_edit);
    m_edit->setAccessibleName(QStringLiteral("Value (hexadecimal)"));
    form->addRow(label, m_edit);
    layout->addLayout(form);
    QDialogButtonBox* box = Buttons(this, !showsOnly);
    connect(box, &QDialogButtonBox::accepted, this, &CRegisterValueDlg::Apply);
    layout->addWidget(box);
}

void CRegisterValueDlg::Apply()
{
    const std::string typed = widgets::FromQt(m_edit->text().trimmed());
    const bool fixed = !m_given.empty() && AllHex(m_given);
    if (typed.empty() || (fixed && (typed.size() != m_given.size() || !AllHex(typed)))) {
        const std::string want =
            fixed ? "The value must have " + std::to_string(m_given.size()) + " hexadecimal digits."
                  : "Please enter the register value.";
        QMessageBox::information(this, widgets::ToQt(tarkon::kProgramTitle), widgets::ToQt(want));
        m_edit->setFocus();
        return;
    }
    m_value = typed;
    accept();
}

CDeviceStatusDlg::CDeviceStatusDlg(const std::string& device, const std::string& bits, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DeviceStatusDlg"));
    setWindowTitle(QStringLiteral("Device Programming Status"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(widgets::ToQt("Device: " + device), this));
    auto* grid = new QGridLayout;
    constexpr int kPerRow = 8;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        auto* box = new QCheckBox(QStringLiteral("Bit %1").arg(i), this);
        box->setObjectName(QStringLiteral("bit%1").arg(i));
        box->setAccessibleName(box->text());
        box->setChecked(bits[i] == '1');
        grid->addWidget(box, static_cast<int>(i) / kPerRow, static_cast<int>(i) % kPerRow);
        m_bits.push_back(box);
    }
    if (bits.empty())
        layout->addWidget(new QLabel(QStringLiteral("Device is invalid or\ndoes not supported the Status control in "
                                                    "this version"),
                                     this));
    layout->addLayout(grid);
    QDialogButtonBox* box = Buttons(this, true);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(box);
}

std::string CDeviceStatusDlg::Bits() const
{
    std::string bits;
    for (const QCheckBox* b : m_bits)
        bits += b->isChecked() ? '1' : '0';
    return bits;
}

std::string CStatusRegisterDlg::ValueBits(const std::string& value)
{
    const std::string digits = value.size() > 2 ? value.substr(2) : "";
    std::string bits;
    for (std::size_t i = 0; i + 1 < digits.size() && bits.size() < 32; i += 2) {
        const unsigned long byte = std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16);
        for (int b = 7; b >= 0; --b)
            bits += (byte >> b) & 1 ? '1' : '0';
    }
    return bits;
}

CStatusRegisterDlg::CStatusRegisterDlg(const std::string& value, int kind, QWidget* parent) : QDialog(parent)
{
    (void)kind; // the family's picture of the register is not drawn
    setObjectName(QStringLiteral("StatusRegisterDlg"));
    setWindowTitle(QStringLiteral("Status Register"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(widgets::ToQt("Value: " + value), this));
    m_grid = new widgets::CBitGridCtrl(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setWindowTitle(QStringLiteral("Status Register"));
    m_grid->SetBackColor(QColor(192, 192, 192));
    m_grid->Model().m_nRegisterStyle = 3;
    m_grid->SetFontSize(90, true);
    m_grid->SetAutoRedraw(false);
    for (int b = 0; b < 32; ++b)
        m_grid->InsertColumn(std::to_string(b), -1, false);
    m_grid->InsertRow("Values", -1, false);
    m_grid->InsertRow("Default Value", -1, false);
    constexpr widgets::BitGridModel::Colour kRed = 0x0000FF, kBlack = 0x000000, kSilver = 0xC0C0C0;
    const std::string bits = ValueBits(value);
    for (int c = 0; c < 32; ++c) {
        const bool shown = static_cast<std::size_t>(c) < bits.size();
        const char bit = shown ? bits[c] : '0';
        m_grid->SetCellText(c, 0, std::string(1, bit));
        m_grid->SetCellColor(c, 0, shown && bit == '0' ? kBlack : kRed);
        m_grid->SetCellText(c, 1, "0");
        m_grid->SetCellColor(c, 1, kSilver);
    }
    m_grid->SetAutoRedraw(true);
    m_grid->setMinimumSize(760, 70);
    layout->addWidget(m_grid);
    layout->addWidget(Buttons(this, false));
    resize(800, 150);
}

namespace tarkon {

QtStepDialogs::QtStepDialogs(QWidget* parent) : m_parent(parent) {}

std::optional<std::string> QtStepDialogs::EditRegister(const engine::RegisterEdit& request)
{
    std::optional<std::string> value;
    widgets::CallOnGui(*this, [&] {
        CRegisterValueDlg dialog(request, m_parent);
        if (dialog.exec() == QDialog::Accepted)
            value = dialog.Value();
    });
    return value;
}

std::optional<std::string> QtStepDialogs::DeviceStatus(const std::string& device, const std::string& bits)
{
    std::optional<std::string> shown;
    widgets::CallOnGui(*this, [&] {
        CDeviceStatusDlg dialog(device, bits, m_parent);
        if (dialog.exec() == QDialog::Accepted)
            shown = dialog.Bits();
    });
    return shown;
}

void QtStepDialogs::StatusRegister(const std::string& value, int kind)
{
    widgets::CallOnGui(*this, [&] {
        CStatusRegisterDlg dialog(value, kind, m_parent);
        dialog.exec();
    });
}

std::optional<std::unique_ptr<SvpData>> QtStepDialogs::EditTagMemory(const std::string& device,
                                                                     const std::string& dataFile)
{
    return m_console.EditTagMemory(device, dataFile);
}

std::unique_ptr<engine::StepDialogs> MakeWindowStepDialogs(QWidget* parent)
{
    return std::make_unique<QtStepDialogs>(parent);
}

} // namespace tarkon
