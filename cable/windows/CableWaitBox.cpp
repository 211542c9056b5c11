#include "cable/windows/CableWaitBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "cable/Engine.h"
#include "widgets/GuiCall.h"
#include "widgets/QtText.h"

namespace cablelink {

CableWaitBox::CableWaitBox(QWidget& owner) : m_owner(owner)
{
    CableWaitPrompt prompt;
    prompt.show = [this](const char* text, const char* title, const std::string& cable) {
        m_cancelled = false;
        Show(text, title, cable);
        return true;
    };
    prompt.keepWaiting = [this] { return !m_cancelled.load(); };
    prompt.end = [this] { Close(); };
    Current().SetWaitPrompt(std::move(prompt));
}

CableWaitBox::~CableWaitBox()
{
    Current().SetWaitPrompt({});
    delete m_box.data();
}

void CableWaitBox::Show(const std::string& text, const std::string& title, const std::string& cable)
{
    const QString shown = widgets::ToQt(text + "\n\nCable: " + cable);
    const QString caption = widgets::ToQt(title);
    widgets::CallOnGui(m_owner, [this, shown, caption] {
        delete m_box.data();
        auto* box = new QMessageBox(QMessageBox::Warning, caption, shown, QMessageBox::Cancel, &m_owner);
        box->setObjectName(QStringLiteral("CableWaitBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Only the user's Cancel (or Esc) ends the wait; Close shuts it quietly.
        QObject::connect(box, &QMessageBox::rejected, box, [this] { m_cancelled = true; });
        QObject::connect(box->button(QMessageBox::Cancel), &QPushButton::clicked, box, [this] { m_cancelled = true; });
        m_box = box;
        box->show();
    });
}

void CableWaitBox::Close()
{
    widgets::CallOnGui(m_owner, [this] {
        if (m_box) {
            QMessageBox* box = m_box.data();
            m_box = nullptr;
            box->blockSignals(true);
            box->close();
        }
    });
}

} // namespace cablelink
