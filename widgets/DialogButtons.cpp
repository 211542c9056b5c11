/*
 * Builds a dialog's button row from texts, roles and object names. MakeOkCancel creates the box
 * and fills it through AddDialogButton, which callers may use on the same box for further buttons.
 */
#include "widgets/DialogButtons.h"

namespace widgets {

namespace {

QString Plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

QPushButton* AddDialogButton(QDialogButtonBox* box, const QString& text, const QString& objectName,
                             QDialogButtonBox::ButtonRole role)
{
    QPushButton* button = box->addButton(text, role);
    button->setObjectName(objectName);
    button->setAccessibleName(Plain(text));
    return button;
}

// A button left out stays null in the result, so a caller that passes an empty text must not use
// that pointer. The dialog owns the box, and the box its buttons.
OkCancel MakeOkCancel(QDialog* dialog, const QString& okText, const QString& cancelText, bool wire)
{
    OkCancel row;
    row.box = new QDialogButtonBox(dialog);
    if (!okText.isEmpty()) {
        row.ok = AddDialogButton(row.box, okText, QStringLiteral("ok"), QDialogButtonBox::AcceptRole);
        row.ok->setDefault(true);
        row.ok->setAutoDefault(true);
    }
    if (!cancelText.isEmpty())
        row.cancel = AddDialogButton(row.box, cancelText, QStringLiteral("cancel"), QDialogButtonBox::RejectRole);
    if (wire) {
        QObject::connect(row.box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(row.box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    }
    return row;
}

} // namespace widgets
