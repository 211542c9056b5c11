#include "widgets/BaseDialog.h"

#include <QCloseEvent>
#include <QPalette>

namespace widgets {

CBaseDialog::CBaseDialog(QWidget* parent) : QDialog(parent), m_back(palette().color(QPalette::Button))
{
    setAttribute(Qt::WA_DeleteOnClose, m_modeless);
    SetBackColor(m_back);
}

void CBaseDialog::SetModeless(bool modeless)
{
    m_modeless = modeless;
    setAttribute(Qt::WA_DeleteOnClose, modeless);
}

void CBaseDialog::SetBackColor(const QColor& colour)
{
    m_back = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    setAutoFillBackground(true);
}

void CBaseDialog::accept()
{
    if (!DataExchange())
        return;
    if (m_modeless) {
        close();
        return;
    }
    QDialog::accept();
}

void CBaseDialog::reject()
{
    if (m_modeless) {
        close();
        return;
    }
    QDialog::reject();
}

void CBaseDialog::closeEvent(QCloseEvent* event)
{
    // Closing never runs the data exchange; a modeless dialog simply goes
    // (a dialog's own close handling would ask reject, which closes again).
    if (m_modeless) {
        event->accept();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace widgets
