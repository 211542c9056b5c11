/*
 * Edits three folders and the log file path, one labelled field with a Browse button for each
 * Place. Prepare() loads the model and copies it into the fields; Browse() and OnOk() copy fields
 * back into the model before asking it to act. Typed text therefore reaches the model only at
 * those two points. ShowDialog() runs Prepare() first, so each showing starts from freshly loaded
 * values.
 */
#include "programs/promwright/windows/FileSettingsDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "programs/promwright/windows/SplashScreen.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"

namespace promwright {

CFileSettingsDlg::CFileSettingsDlg(PromwrightMainWindow& window, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_model(window)
{
    setObjectName(QStringLiteral("CFileSettingsDlgBase"));
    setWindowTitle(QStringLiteral("File Settings"));
    setWindowIcon(PromwrightIcon());
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    struct Row {
        Place place;
        const char* label;
        const char* labelName;
        const char* edit;
        const char* button;
        bool buttonFirst;
    };
    // The order of these rows sets the layout and also the indexes into browse, which the tab
    // order below relies on: browse[0] is Database and browse[3] is Log.
    const Row rows[] = {
        {Place::Database, "&Database Directory", "TextLabel1", "m_pDatabaseEdit", "m_DatabaseButton", false},
        {Place::Start, "&Start Directory", "TextLabel2", "m_pStartEdit", "m_StartButton", false},
        {Place::Working, "&Working Directory", "TextLabel3", "m_pWorkingEdit", "m_WorkingButton", true},
        {Place::Log, "&Log File", "TextLabel1_2", "m_pLogEdit", "m_LogButton", true},
    };
    std::vector<QPushButton*> browse;
    // Each place takes two grid rows, the label and then the field with its button. Four places
    // fill rows 0 to 7, which leaves row 8 for OK and Cancel.
    int row = 0;
    for (const Row& r : rows) {
        auto* label = new QLabel(QString::fromLatin1(r.label), this);
        label->setObjectName(QString::fromLatin1(r.labelName));
        // A reference to the member pointer itself, so the assignment below stores the new field
        // in m_database, m_start, m_working or m_log.
        QLineEdit*& edit = Edit(r.place);
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(r.edit));
        // The ampersand is taken from a copy of the text, so "&Database Directory" is read out as
        // "Database Directory" while the label keeps its shortcut.
        edit->setAccessibleName(label->text().remove(QLatin1Char('&')));
        edit->setMinimumWidth(320);
        label->setBuddy(edit);
        auto* button = new QPushButton(QStringLiteral("Browse"), this);
        button->setObjectName(QString::fromLatin1(r.button));
        button->setAccessibleDescription(QStringLiteral("Browse for the ") + edit->accessibleName());
        // Otherwise Enter in a field could press a Browse button instead of OK.
        button->setAutoDefault(false);
        browse.push_back(button);
        auto* line = new QHBoxLayout;
        if (r.buttonFirst)
            line->addWidget(button);
        line->addWidget(edit, 1);
        if (!r.buttonFirst)
            line->addWidget(button);
        grid->addWidget(label, row++, 0);
        grid->addLayout(line, row++, 0);
        // Copied for the handler to capture by value, as the rows array is gone once the
        // constructor returns.
        const Place place = r.place;
        connect(button, &QPushButton::clicked, this, [this, place] { Browse(place); });
    }
    auto buttons = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    buttons.ok->setMaximumWidth(80);
    buttons.cancel->setMaximumWidth(80);
    grid->addWidget(buttons.box, row, 0);
    connect(buttons.box, &QDialogButtonBox::accepted, this, &CFileSettingsDlg::OnOk);
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK, Cancel, the Browse buttons, then the fields.
    QWidget* order[] = {buttons.ok, buttons.cancel, browse[0], browse[1], browse[2], browse[3],
                        m_database, m_start,       m_working, m_log};
    // Links each widget to the one before it, hence the start at 1: ten widgets make nine links.
    // All of them must exist by now.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    resize(450, 294);
}

// Gives the member pointer for a place, by reference so that the constructor can also fill it. Log
// leaves the switch and is served by the final return, so every path returns a field.
QLineEdit*& CFileSettingsDlg::Edit(Place place)
{
    switch (place) {
    case Place::Database: return m_database;
    case Place::Start: return m_start;
    case Place::Working: return m_working;
    case Place::Log: break;
    }
    return m_log;
}

void CFileSettingsDlg::Prepare()
{
    m_model.Load();
    for (Place p : {Place::Database, Place::Start, Place::Working, Place::Log}) {
        Edit(p)->setText(widgets::PathToQt(m_model.Field(p)));
        // Shows a long path from its beginning rather than its end.
        Edit(p)->setCursorPosition(0);
    }
}

int CFileSettingsDlg::ShowDialog()
{
    Prepare();
    return exec();
}

// Gives the model the text as it now stands in the field, which may have been typed since loading.
// When the model's Browse() returns false the field is left untouched.
void CFileSettingsDlg::Browse(Place place)
{
    m_model.Field(place) = widgets::PathFromQt(Edit(place)->text());
    if (!m_model.Browse(place))
        return;
    Edit(place)->setText(widgets::PathToQt(m_model.Field(place)));
    Edit(place)->setCursorPosition(0);
}

// All four fields are copied before Ok() is called, so the model judges what is on screen. If it
// refuses, the dialog stays open with the text as typed.
void CFileSettingsDlg::OnOk()
{
    for (Place p : {Place::Database, Place::Start, Place::Working, Place::Log})
        m_model.Field(p) = widgets::PathFromQt(Edit(p)->text());
    if (m_model.Ok())
        accept();
}

} // namespace promwright
