#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>

#include "programs/tarkon/dialogs/flash/SelectAddress.h"

namespace widgets {
class CMultiColumnCombo;
}

namespace tarkon {
struct ShellContext;
}

// "Selecting Address:": a flash device's start or end address chosen from
// its address ranges. There is no Cancel button; closing the window
// cancels. OK refuses a text that is not one of the list.
class CSelectAddressDlg : public QDialog {
    Q_OBJECT
public:
    CSelectAddressDlg(tarkon::ShellContext& context, const dialogs::SelectAddressFields& fields,
                      QWidget* parent = nullptr);
    dialogs::SelectAddressFields Fields() const { return m_fields; }

    void accept() override;

private:
    tarkon::ShellContext& m_context;
    dialogs::SelectAddressFields m_fields;
    widgets::CMultiColumnCombo* m_cbAddress = nullptr;
};

namespace dialogwindows {

// The address dialog for the flash set-up's handlers; made on the GUI
// thread, asked from any thread.
class QtAddressRequests : public QObject, public dialogs::AddressRequests {
    Q_OBJECT
public:
    QtAddressRequests(tarkon::ShellContext& context, QWidget* parent) : m_context(context), m_parent(parent) {}
    std::optional<std::string> SelectAddress(const dialogs::SelectAddressFields& fields) override;

private:
    tarkon::ShellContext& m_context;
    QPointer<QWidget> m_parent;
};

std::unique_ptr<dialogs::AddressRequests> MakeWindowAddressRequests(tarkon::ShellContext& context, QWidget* parent);

} // namespace dialogwindows
