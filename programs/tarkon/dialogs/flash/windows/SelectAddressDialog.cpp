/*
 * Shows a list of addresses and gives back the one chosen, or nothing. The dialog works on its own
 * copy of the fields, which accept() checks the text against and Fields() hands out afterwards.
 * QtAddressRequests wraps this into one blocking call that moves to the GUI thread, so handlers
 * elsewhere need not deal with widgets.
 */
#include "programs/tarkon/dialogs/flash/windows/SelectAddressDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "programs/tarkon/shell/output/MessageSinks.h"
#include "widgets/Combos.h"
#include "widgets/DialogButtons.h"
#include "widgets/GuiCall.h"
#include "widgets/QtText.h"

CSelectAddressDlg::CSelectAddressDlg(tarkon::ShellContext& context, const dialogs::SelectAddressFields& fields,
                                     QWidget* parent)
    : QDialog(parent), m_context(context), m_fields(fields)
{
    setObjectName(QStringLiteral("SelectAddressDlg"));
    setWindowTitle(QStringLiteral("Selecting Address:"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Address:"), this);
    m_cbAddress = new widgets::CMultiColumnCombo(this);
    m_cbAddress->setObjectName(QStringLiteral("address"));
    m_cbAddress->setAccessibleName(QStringLiteral("Address"));
    m_cbAddress->setEditable(false);
    m_cbAddress->setMinimumContentsLength(12);
    label->setBuddy(m_cbAddress);
    row->addWidget(label);
    row->addWidget(m_cbAddress, 1);
    row->addWidget(new QLabel(QStringLiteral("Hex"), this));
    layout->addLayout(row);
    widgets::OkCancel buttons = widgets::MakeOkCancel(this, QStringLiteral("OK"), QString(), false);
    layout->addWidget(buttons.box);
    connect(buttons.box, &QDialogButtonBox::accepted, this, &CSelectAddressDlg::accept);

    m_cbAddress->ResetContent(1);
    for (const std::string& address : m_fields.addresses)
        m_cbAddress->AddString(address);
    // Comes after the fill loop, because the index refers to entries that must already be in the
    // list.
    m_cbAddress->SetCurSel(dialogs::InitialAddressIndex(m_fields));
}

// A refused text is reported in a message box and in the message output, then the focus returns to
// the list. The early return skips QDialog::accept(), so the dialog stays open for another try.
void CSelectAddressDlg::accept()
{
    if (!dialogs::AcceptAddress(m_fields, widgets::FromQt(m_cbAddress->currentText()))) {
        const std::string message = std::string(dialogs::kAddressNotValid) + "\r\n";
        DisplayMessageBox(m_context, message);
        DisplayMessage(m_context, message);
        m_cbAddress->setFocus();
        return;
    }
    QDialog::accept();
}

namespace dialogwindows {

std::optional<std::string> QtAddressRequests::SelectAddress(const dialogs::SelectAddressFields& fields)
{
    std::optional<std::string> chosen;
    // The lambda writes to the local chosen by reference, so the call has to finish before this
    // function returns. If the dialog is closed without OK, chosen stays empty and the caller gets
    // nullopt.
    widgets::CallOnGui(*this, [&] {
        CSelectAddressDlg dialog(m_context, fields, m_parent);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.Fields().address;
    });
    return chosen;
}

std::unique_ptr<dialogs::AddressRequests> MakeWindowAddressRequests(tarkon::ShellContext& context, QWidget* parent)
{
    return std::make_unique<QtAddressRequests>(context, parent);
}

} // namespace dialogwindows
