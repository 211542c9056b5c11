#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"

// The small pieces the file-tool and generator forms are made of: controls
// named for tests and labelled for users, and the transfer of their texts
// to and from the forms' models.
namespace dialogwindows {

inline QPushButton* NamedButton(QWidget* parent, const char* text, const char* name)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setAccessibleName(button->text().remove(QLatin1Char('&')));
    return button;
}

inline QCheckBox* NamedCheck(QWidget* parent, const char* text, const char* name)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(box->text().remove(QLatin1Char('&')));
    return box;
}

inline QRadioButton* NamedRadio(QWidget* parent, const char* text, const char* name)
{
    auto* radio = new QRadioButton(QString::fromLatin1(text), parent);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setAccessibleName(radio->text().remove(QLatin1Char('&')));
    return radio;
}

// A read-only text a model fills (a count, a name, an operation).
inline QLabel* NamedValue(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(60);
    return label;
}

// A field of whole numbers from 0 to top.
inline QLineEdit* NumberEdit(QWidget* parent, const char* name, int top)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(new QIntValidator(0, top, edit));
    edit->setMaximumWidth(80);
    return edit;
}

// A path or text field is written only when it differs, so the cursor of
// a field being typed into stays where it is.
inline void Put(QLineEdit* edit, const std::string& text)
{
    const QString shown = widgets::ToQt(text);
    if (edit->text() != shown)
        edit->setText(shown);
}
// A field whose model keeps its text trimmed: the blanks being typed, as in
// a folder name with a space, stay in the field.
inline void PutTrimmed(QLineEdit* edit, const std::string& text)
{
    const QString shown = widgets::ToQt(text);
    if (edit->text().trimmed() != shown)
        edit->setText(shown);
}
inline void Put(QLabel* label, const std::string& text) { label->setText(widgets::ToQt(text)); }
inline std::string Get(const QLineEdit* edit) { return widgets::FromQt(edit->text()); }
inline int GetNumber(const QLineEdit* edit) { return edit->text().trimmed().toInt(); }
inline void PutNumber(QLineEdit* edit, int value)
{
    if (edit->text().trimmed().toInt() != value || edit->text().isEmpty())
        edit->setText(QString::number(value));
}

// A generator dialog's fields that always show (compact, laid out in grid)
// above the options its toggle button shows and hides (added to outer).
struct GeneratorForm {
    QVBoxLayout* outer;
    QWidget* compact;
    QGridLayout* grid;
};

inline GeneratorForm StartGeneratorForm(QDialog* dialog, const char* name, const char* title)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(QString::fromLatin1(title));
    GeneratorForm form{new QVBoxLayout(dialog), new QWidget(dialog), nullptr};
    form.grid = new QGridLayout(form.compact);
    form.grid->setContentsMargins(0, 0, 0, 0);
    return form;
}

// The column right of the fields, over `rows` rows of the grid: Generate and
// Close, the dialog's own buttons (text, object name) under them, the toggle
// at its foot. The compact part is complete after it.
struct GeneratorButtons {
    widgets::OkCancel row;
    std::vector<QPushButton*> own;
    QPushButton* toggle;
};

inline GeneratorButtons AddGeneratorButtons(QDialog* dialog, const GeneratorForm& form, int rows,
                                            std::initializer_list<std::pair<const char*, const char*>> own,
                                            const char* toggleText, const char* toggleName)
{
    GeneratorButtons b{widgets::MakeOkCancel(dialog, QStringLiteral("&Generate"), QStringLiteral("&Close"), false),
                       {}, nullptr};
    b.row.box->setOrientation(Qt::Vertical);
    auto* column = new QVBoxLayout;
    column->addWidget(b.row.box);
    // The own buttons stand under Generate and Close, not in their box: the
    // box orders its buttons by role, so one shown later (Debug after a
    // build) would push Generate into the place where Close was.
    for (const auto& [text, name] : own) {
        b.own.push_back(NamedButton(form.compact, text, name));
        column->addWidget(b.own.back());
    }
    b.toggle = NamedButton(form.compact, toggleText, toggleName);
    column->addStretch(1);
    column->addWidget(b.toggle);
    form.grid->addLayout(column, 0, 3, rows, 1);
    form.outer->addWidget(form.compact);
    return b;
}

} // namespace dialogwindows
