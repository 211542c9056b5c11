#include "stepper/windows/StepperAboutDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "widgets/DialogButtons.h"

namespace stepper {

CStepperAboutDlg::CStepperAboutDlg(const char* product, const char* version, const char* legal, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(product));
    setObjectName(QStringLiteral("AboutDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    struct Field {
        const char* label;
        const char* name;
        const char* value;
    } fields[] = {
        {"&Company:", "company", "BRENVOK"},        {"C&omments:", "comments", ""},
        {"&Legal notice:", "legal", legal},         {"&File version:", "fileVersion", "1.0.0.0"},
        {"&Product name:", "productName", product}, {"Product &version:", "productVersion", version},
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

} // namespace stepper
