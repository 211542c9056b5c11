/*
 * Builds the box in one pass: a table of labels, object names and values becomes read-only line
 * edits in a form, with the shared button box below. The width is worked out over the whole table
 * before the first field is made, so all fields get the same minimum. The class keeps no pointers
 * to them, since Qt's parenting owns the widgets.
 */
#include "stepper/windows/StepperAboutDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/DialogButtons.h"

namespace stepper {

namespace {

// A line edit's frame and its text margins on both sides, with room to spare.
constexpr int kFieldMargins = 16;

} // namespace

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
    // Every value is shown whole: the fields take the width of the longest.
    int width = fontMetrics().averageCharWidth() * 40;
    // The floor is 40 average characters, so an empty value still gets a usable field. With
    // 7-pixel characters that is 280; a value 400 pixels wide raises every field to 416.
    for (const Field& f : fields)
        width = std::max(width, fontMetrics().horizontalAdvance(QString::fromLatin1(f.value)) + kFieldMargins);
    for (const Field& f : fields) {
        auto* edit = new QLineEdit(QString::fromLatin1(f.value));
        edit->setReadOnly(true);
        edit->setObjectName(QString::fromLatin1(f.name));
        // Setting the text leaves the cursor at its end, which can scroll a long value out of
        // sight at its start.
        edit->setCursorPosition(0);
        edit->setMinimumWidth(width);
        auto* label = new QLabel(QString::fromLatin1(f.label));
        label->setBuddy(edit);
        // The mnemonic mark is taken out for screen readers: "C&omments:" is read as "Comments:".
        edit->setAccessibleName(label->text().remove(QLatin1Char('&')));
        form->addRow(label, edit);
    }
    layout->addLayout(form);
    layout->addWidget(widgets::MakeOkCancel(this).box);
}

} // namespace stepper
