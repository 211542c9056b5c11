#include "programs/tarkon/shell/windows/BackgroundDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/Controls.h"
#include "widgets/Pictures.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"

namespace tarkon {
namespace {

constexpr int kOriginLimit = 1000;

QPushButton* Button(const char* text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

CBackgroundDlg::CBackgroundDlg(widgets::CMDIClientWnd& client, bool& autoSave, QWidget* parent)
    : QDialog(parent), m_client(client), m_autoSave(autoSave), m_original(client.Settings()),
      m_originalAutoSave(autoSave), m_fileName(new QLineEdit(this)), m_x(new QSpinBox(this)), m_y(new QSpinBox(this)),
      m_autoSaveBox(new QCheckBox(QStringLiteral("&Auto Save"), this))
{
    setObjectName(QStringLiteral("BackgroundDialog"));
    setWindowTitle(QStringLiteral("Background"));
    m_fileName->setObjectName(QStringLiteral("FileName"));
    m_fileName->setAccessibleName(QStringLiteral("File name:"));
    m_fileName->setReadOnly(true);
    auto* nameLabel = new QLabel(QStringLiteral("File &name:"), this);
    nameLabel->setBuddy(m_fileName);
    QPushButton* browse = Button("&Browse", "Browse", this);

    auto* display = new QGroupBox(QStringLiteral("Display"), this);
    auto* displayLayout = new QHBoxLayout(display);
    auto* group = new QButtonGroup(this);
    const char* const texts[] = {"&Tile", "&Center", "&Stretch", "C&ustom"};
    const char* const names[] = {"Tile", "Center", "Stretch", "Custom"};
    for (int i = 0; i < 4; ++i) {
        m_modes[i] = new QRadioButton(QString::fromLatin1(texts[i]), display);
        m_modes[i]->setObjectName(QString::fromLatin1(names[i]));
        group->addButton(m_modes[i], i);
        displayLayout->addWidget(m_modes[i]);
    }
    for (QSpinBox* s : {m_x, m_y})
        s->setRange(0, kOriginLimit);
    m_x->setObjectName(QStringLiteral("OriginX"));
    m_y->setObjectName(QStringLiteral("OriginY"));
    m_x->setAccessibleName(QStringLiteral("X:"));
    m_y->setAccessibleName(QStringLiteral("Y:"));
    m_autoSaveBox->setObjectName(QStringLiteral("AutoSave"));

    auto* form = new QFormLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_fileName, 1);
    nameRow->addWidget(browse);
    form->addRow(nameLabel, nameRow);
    form->addRow(display);
    auto* xLabel = new QLabel(QStringLiteral("&X:"), this);
    xLabel->setBuddy(m_x);
    auto* yLabel = new QLabel(QStringLiteral("&Y:"), this);
    yLabel->setBuddy(m_y);
    form->addRow(xLabel, m_x);
    form->addRow(yLabel, m_y);
    form->addRow(m_autoSaveBox);

    auto* actions = new QHBoxLayout;
    // Browse, Center and Cancel came first to B and C; these take other
    // letters of their own.
    QPushButton* backColor = Button("Bac&k Color", "BackColor", this);
    QPushButton* clear = Button("C&lear", "Clear", this);
    QPushButton* byDefault = Button("&Default", "Default", this);
    actions->addWidget(backColor);
    actions->addWidget(clear);
    actions->addWidget(byDefault);
    QDialogButtonBox* buttons = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("Canc&el")).box;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(actions);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, &CBackgroundDlg::OnBrowse);
    connect(backColor, &QPushButton::clicked, this, &CBackgroundDlg::OnBackColor);
    connect(clear, &QPushButton::clicked, this, &CBackgroundDlg::OnClear);
    connect(byDefault, &QPushButton::clicked, this, &CBackgroundDlg::OnDefault);
    connect(group, &QButtonGroup::idClicked, this, &CBackgroundDlg::OnDisplayMode);
    connect(m_x, &QSpinBox::valueChanged, this, &CBackgroundDlg::OnChangeOrigin);
    connect(m_y, &QSpinBox::valueChanged, this, &CBackgroundDlg::OnChangeOrigin);
    m_autoSaveBox->setChecked(autoSave);
    ShowMembers();
}

void CBackgroundDlg::SetDefaultBackground(widgets::CMDIClientWnd& client)
{
    client.Reset();
    client.LoadDefaultImage();
    client.SetDisplayMode(0);
}

void CBackgroundDlg::ShowMembers()
{
    m_showing = true;
    const widgets::BackgroundSettings& s = m_client.Settings();
    m_fileName->setText(widgets::PathToQt(s.fileName));
    m_modes[std::clamp(s.displayMode, 0, 3)]->setChecked(true);
    m_x->setValue(s.originX);
    m_y->setValue(s.originY);
    m_x->setEnabled(s.displayMode == 3);
    m_y->setEnabled(s.displayMode == 3);
    m_showing = false;
}

void CBackgroundDlg::TakeOver()
{
    m_autoSave = m_autoSaveBox->isChecked();
    m_client.SetAutoSaveRestore(m_autoSave);
}

void CBackgroundDlg::OnBrowse()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), m_fileName->text(),
                                                      QStringLiteral("Bitmap Files (*.bmp);;All Files (*)"));
    if (path.isEmpty())
        return;
    // A picture that cannot be read leaves the one shown; the name is shown.
    m_client.LoadImageFile(widgets::PathFromQt(path));
    m_fileName->setText(path);
}

void CBackgroundDlg::OnBackColor()
{
    const QColor start = widgets::FromColorRef(m_client.Settings().backColor);
    const QColor chosen = QColorDialog::getColor(start, this);
    m_client.SetBackColor(chosen.isValid() ? chosen : start);
}

void CBackgroundDlg::OnClear()
{
    m_client.Reset();
    ShowMembers();
}

void CBackgroundDlg::OnDefault()
{
    TakeOver();
    SetDefaultBackground(m_client);
    ShowMembers();
}

void CBackgroundDlg::OnDisplayMode(int mode)
{
    TakeOver();
    m_client.SetDisplayMode(mode);
    m_x->setEnabled(mode == 3);
    m_y->setEnabled(mode == 3);
}

void CBackgroundDlg::OnChangeOrigin()
{
    if (m_showing)
        return;
    TakeOver();
    m_client.SetOrigin(m_x->value(), m_y->value());
}

void CBackgroundDlg::accept()
{
    TakeOver();
    QDialog::accept();
}

// Everything the client had at opening comes back: picture, colour,
// placement, origin and the auto-save flag.
void CBackgroundDlg::reject()
{
    m_client.Reset();
    if (m_original.fileName == "Default")
        m_client.LoadDefaultImage();
    else if (!m_original.fileName.empty())
        m_client.LoadImageFile(m_original.fileName);
    m_client.SetBackColor(widgets::FromColorRef(m_original.backColor));
    m_client.SetDisplayMode(m_original.displayMode);
    m_client.SetOrigin(m_original.originX, m_original.originY);
    m_autoSave = m_originalAutoSave;
    m_client.SetAutoSaveRestore(m_autoSave);
    ShowMembers();
    QDialog::reject();
}

} // namespace tarkon
