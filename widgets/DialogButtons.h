#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>

namespace widgets {

// The button row every dialog shares. OK is the default button (Enter),
// Cancel answers Esc; object names "ok" and "cancel", accessible names the
// visible labels without their mnemonic.
struct OkCancel {
    QDialogButtonBox* box = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// Adds OK and Cancel to a new button box of `dialog`. With `wire`, OK
// accepts and Cancel rejects the dialog; without it the caller connects the
// box's accepted/rejected signals (an OK that checks before it closes).
// An empty text leaves that button out.
OkCancel MakeOkCancel(QDialog* dialog, const QString& okText = QStringLiteral("OK"),
                      const QString& cancelText = QStringLiteral("Cancel"), bool wire = true);

// One more button in a row made by MakeOkCancel (Apply, Help, Close ...).
QPushButton* AddDialogButton(QDialogButtonBox* box, const QString& text, const QString& objectName,
                             QDialogButtonBox::ButtonRole role);

} // namespace widgets
