#include "programs/svfstepper/windows/AboutDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "widgets/DialogButtons.h"

namespace svfstepper {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About SvfStepper"));
    setObjectName(QStringLiteral("AboutDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    struct Field {
        const char* label;
        const char* name;
        const char* value;
    } fields[] = {
        {"&Company:", "company", "BRENVOK"},
        {"C&omments:", "comments", ""},
        {"&Legal notice:", "legal",
         "Copyright Brenvok. SvfStepper edits SVF and TKE files and steps them on a download cable."},
        {"&File version:", "fileVersion", "1.0.0.0"},
        {"&Product name:", "productName", "SvfStepper"},
        {"Product &version:", "productVersion", "1.1"},
    };
    for (const Field& f : fields) {
        auto* edit = new QLineEdit(QString::fromLatin1(f.value));
        edit->setReadOnly(true);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setCursorPosition(0);
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
        auto* label = new QLabel(QString::fromLatin1(f.label));
        label->setBuddy(edit);
        edit->setAccessibleName(label->text().remove(QLatin1Char('&')));
        form->addRow(label, edit);
    }
    layout->addLayout(form);
    layout->addWidget(widgets::MakeOkCancel(this).box);
}

} // namespace svfstepper
