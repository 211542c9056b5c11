#include "cable/windows/CableWaitBox.h"

#include <QMessageBox>
#include <QWidget>

#include "cable/Engine.h"
#include "cable/StopAwareWaits.h"
#include "widgets/GuiCall.h"
#include "widgets/QtText.h"

namespace cablelink {

CableWaitBox::CableWaitBox(QWidget& owner, std::function<void()> cancelled)
    : m_owner(owner), m_onCancel(std::move(cancelled))
{
    CableWaitPrompt prompt;
    prompt.show = [this](const char* text, const char* title, const std::string& cable) {
        if (StopAsked())
            return false;
        m_cancelled = false;
        Show(text, title, cable);
        return true;
    };
    prompt.keepWaiting = [this] { return !m_cancelled.load() && !StopAsked(); };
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
        auto* box =
            new QMessageBox(QMessageBox::Warning, caption, shown, QMessageBox::Ok | QMessageBox::Cancel, &m_owner);
        box->setObjectName(QStringLiteral("CableWaitBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Cancel);
        // Answerable also over a dialog of the program that waits (its own
        // run may be the one waiting).
        box->setWindowModality(Qt::ApplicationModal);
        // OK only takes the box away; the user's Cancel (or Esc) ends the
        // wait, while Close (the wait's end) shuts the box quietly.
        QObject::connect(box, &QMessageBox::rejected, box, [this] {
            m_cancelled = true;
            if (m_onCancel)
                m_onCancel();
        });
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
