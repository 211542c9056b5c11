#include "programs/tarkon/shell/windows/WaitDialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "programs/tarkon/shell/ShellUi.h"
#include "widgets/QtText.h"

namespace tarkon {

CWaitDialog::CWaitDialog(const QString& text, std::atomic<bool>& abort, QWidget* parent)
    : QDialog(parent), m_abort(abort), m_abortButton(new QPushButton(QStringLiteral("&Abort"), this))
{
    setObjectName(QStringLiteral("WaitDialog"));
    setWindowTitle(QStringLiteral("Please Wait..."));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("WaitText"));
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0);
    m_abortButton->setObjectName(QStringLiteral("Abort"));
    m_abortButton->setDefault(true);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(m_abortButton, 0, Qt::AlignHCenter);
    connect(m_abortButton, &QPushButton::clicked, this, &CWaitDialog::OnAbort);
}

void CWaitDialog::OnAbort()
{
    const bool yes = QMessageBox::question(this, widgets::ToQt(kProgramTitle), QStringLiteral("Abort Operation?"),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    if (!yes) {
        m_abort.store(false);
        return;
    }
    setWindowTitle(QString::fromLatin1(kStoppingCaption));
    m_abortButton->setEnabled(false);
    if (auto* bar = findChild<QProgressBar*>())
        bar->setRange(0, 1);
    repaint();
    m_abort.store(true);
}

// Only the work ends the window; the frame's close button does nothing.
void CWaitDialog::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous())
        event->ignore();
}

} // namespace tarkon
