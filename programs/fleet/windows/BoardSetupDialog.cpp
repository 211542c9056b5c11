/*
 * Shows a BoardSetupForm as a dialog and passes the user's actions back to it. The form holds the
 * choice lists, the fields and the decisions; the dialog copies the lists into its combo boxes,
 * hands typed text to the form, and shows the messages it returns through the widget host. Auto
 * Detect may open the second dialog here, which lets the user pick one of several cables. The
 * setup is read from the form's fields after OK, so the form must outlive the dialog.
 */
#include "programs/fleet/windows/BoardSetupDialog.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/Combos.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace fleet {

namespace {

// Replaces a box's entries, selection and text with those of a form list. The text goes in last
// because selecting an entry of an editable combo box overwrites its edit line; this way a text
// that matches no entry still shows.
void Fill(widgets::CMultiColumnCombo& combo, const ChoiceList& list)
{
    combo.ResetContent();
    for (const std::string& entry : list.entries)
        combo.AddString(entry);
    combo.SetCurSel(list.selected);
    combo.setEditText(widgets::ToQt(list.text));
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // The mnemonic mark is dropped so that "&Browse" is announced as "Browse".
    b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    // Otherwise a dialog's push buttons are auto-default, and Return in a text field could press
    // Browse or Auto Detect instead of OK.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Widgets and connections come first, then the form is opened and its values shown. The dialog
// keeps references to the form and the host and owns neither.
CBoardSetupDlg::CBoardSetupDlg(BoardSetupForm& form, widgets::WidgetHost& host, QWidget* parent)
    : QDialog(parent), m_form(form), m_host(host)
{
    setWindowTitle(QStringLiteral("Board Setup"));
    setObjectName(QStringLiteral("BoardSetupDialog"));
    auto* layout = new QVBoxLayout(this);

    auto* cable = new QGroupBox(QStringLiteral("USB Cable Setup"), this);
    auto* cableLayout = new QVBoxLayout(cable);
    auto* boxes = new QFormLayout;
    m_cableType = new widgets::CMultiColumnCombo(cable);
    m_cableType->setObjectName(QStringLiteral("cableType"));
    m_cableType->setAccessibleName(QStringLiteral("Cable Type :"));
    m_port = new widgets::CMultiColumnCombo(cable);
    m_port->setObjectName(QStringLiteral("portSetting"));
    m_port->setAccessibleName(QStringLiteral("Port Setting :"));
    auto* typeLabel = new QLabel(QStringLiteral("Cable &Type :"), cable);
    // The buddy gives the label's mnemonic a target: Alt+T moves the focus to the cable type box.
    typeLabel->setBuddy(m_cableType);
    auto* portLabel = new QLabel(QStringLiteral("&Port Setting :"), cable);
    portLabel->setBuddy(m_port);
    boxes->addRow(typeLabel, m_cableType);
    boxes->addRow(portLabel, m_port);
    auto* detectRow = new QHBoxLayout;
    detectRow->addLayout(boxes, 1);
    QPushButton* detect = Button(QStringLiteral("&Auto Detect"), "autoDetect", cable);
    detectRow->addWidget(detect, 0, Qt::AlignTop);
    cableLayout->addLayout(detectRow);
    auto* note = new QLabel(QStringLiteral("NOTE: The order of the USB Port Address (ezUSB-0, ezUSB-1...ezUSB-N)\n"
                                           "might change when the system is rebooted or when the USB cable is\n"
                                           "repetitively connected and disconnected."),
                            cable);
    cableLayout->addWidget(note);
    layout->addWidget(cable);

    auto* project = new QGroupBox(QStringLiteral("Project Setup File ( *.xcf )"), this);
    auto* projectRow = new QHBoxLayout(project);
    m_file = new QLineEdit(project);
    m_file->setObjectName(QStringLiteral("projectFile"));
    m_file->setAccessibleName(QStringLiteral("Project Setup File"));
    // Room for about 48 average characters, so that a typical path can be read without scrolling.
    m_file->setMinimumWidth(m_file->fontMetrics().averageCharWidth() * 48);
    QPushButton* browse = Button(QStringLiteral("&Browse"), "browse", project);
    projectRow->addWidget(m_file, 1);
    projectRow->addWidget(browse);
    layout->addWidget(project);

    auto* descriptionRow = new QHBoxLayout;
    auto* descriptionLabel = new QLabel(QStringLiteral("&Description :"), this);
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setAccessibleName(QStringLiteral("Description :"));
    descriptionLabel->setBuddy(m_description);
    descriptionRow->addWidget(descriptionLabel);
    descriptionRow->addWidget(m_description, 1);
    layout->addLayout(descriptionRow);

    const widgets::OkCancel buttons = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), false);
    layout->addWidget(buttons.box);
    // Each call links one pair, so the calls have to follow the chain from the cable type to the
    // description.
    setTabOrder(m_cableType, m_port);
    setTabOrder(m_port, detect);
    setTabOrder(detect, m_file);
    setTabOrder(m_file, browse);
    setTabOrder(browse, m_description);

    // The activated signal comes from user choices only, so refilling the boxes in ShowBoxes does
    // not set this handler off again.
    connect(m_cableType, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
        m_form.CableTypeChanged(widgets::FromQt(m_cableType->currentText()));
        ShowBoxes();
    });
    // Typing a cable type (the box completes it) lists its ports as a
    // choice from the list does, so that OK never pairs one cable type
    // with the other's port.
    connect(m_cableType->lineEdit(), &QLineEdit::textEdited, this, [this] {
        // Only the port box is refilled, and only when the form asks for it; refilling the type
        // box would replace the text and cursor under the user's typing.
        if (m_form.CableTypeTyped(widgets::FromQt(m_cableType->currentText())))
            Fill(*m_port, m_form.ports);
    });
    connect(browse, &QPushButton::clicked, this, &CBoardSetupDlg::Browse);
    connect(detect, &QPushButton::clicked, this, &CBoardSetupDlg::AutoDetect);
    connect(buttons.box, &QDialogButtonBox::accepted, this, &CBoardSetupDlg::Ok);
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Open has to run before ShowBoxes, which shows the lists as the form holds them at that
    // moment.
    m_form.Open();
    ShowBoxes();
    if (!m_form.fields.file.empty())
        m_file->setText(widgets::PathToQt(m_form.fields.file));
    if (!m_form.fields.ref.empty())
        m_description->setText(widgets::ToQt(m_form.fields.ref));
}

// Redraws both boxes from the form. It is called after each step that may have changed the cable
// type as well as the port.
void CBoardSetupDlg::ShowBoxes()
{
    Fill(*m_cableType, m_form.cableTypes);
    Fill(*m_port, m_form.ports);
}

void CBoardSetupDlg::Browse()
{
    QFileDialog dialog(this, QStringLiteral("Browse  Source *.XCF file"), m_file->text(),
                       QStringLiteral("XCF (*.xcf);;ALL (*.*)"));
    dialog.setObjectName(QStringLiteral("browseDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("xcf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Cancelling, or an empty selection, leaves the file field as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string path = widgets::PathFromQt(dialog.selectedFiles().first());
    std::string message;
    // There are three outcomes: the form takes the file and the field shows it, the form refuses
    // with a message, or it refuses silently and nothing changes.
    if (m_form.Browsed(path, message))
        m_file->setText(widgets::PathToQt(path));
    else if (!message.empty())
        m_host.ShowMessageBox(message);
}

// Lets the form search and acts on how many cables it found. None shows the form's message and
// leaves the boxes alone; a single cable needs no question; several are offered in a list, and
// cancelling that list also leaves the boxes alone.
void CBoardSetupDlg::AutoDetect()
{
    std::vector<DetectedCable> found;
    std::string message;
    switch (m_form.AutoDetect(found, message)) {
    case BoardSetupForm::Detected::None: m_host.ShowMessageBox(message); return;
    case BoardSetupForm::Detected::One: break;
    case BoardSetupForm::Detected::Several: {
        CCableDetectedListDlg list(found, this);
        if (list.exec() != QDialog::Accepted || list.Chosen() < 0)
            return;
        // Rows were added in the order of found, so the row index is also the index in the vector:
        // the row numbered 2 is found[1].
        m_form.Choose(found[static_cast<size_t>(list.Chosen())]);
        break;
    }
    }
    ShowBoxes();
}

// Hands the current texts to the form, which decides whether they hold. The boxes are read by text
// and not by index, so a typed entry counts as much as a chosen one. On refusal the message is
// shown and the dialog stays open with the input intact.
void CBoardSetupDlg::Ok()
{
    std::string message;
    if (!m_form.Ok(widgets::FromQt(m_description->text()), widgets::PathFromQt(m_file->text().trimmed()),
                   widgets::FromQt(m_cableType->currentText()), widgets::FromQt(m_port->currentText()), message)) {
        m_host.ShowMessageBox(message);
        return;
    }
    accept();
}

// The form hears of the close before the base class handles the event, which rejects a visible
// dialog.
void CBoardSetupDlg::closeEvent(QCloseEvent* event)
{
    m_form.CloseBox();
    QDialog::closeEvent(event);
}

// Lists the given cables in their order. The rows hold copies of the texts, so the vector is
// needed only during construction.
CCableDetectedListDlg::CCableDetectedListDlg(const std::vector<DetectedCable>& cables, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("BVK qorDOWNLOAD cable detected list"));
    setObjectName(QStringLiteral("CableDetectedListDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Below is the list of all supported cables detected.\n"
                                                "Please click to select the cable you want to use."),
                                 this));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("cableList"));
    m_list->setAccessibleName(QStringLiteral("Detected cables"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Cable Type"), QStringLiteral("Port Setting"),
                             QStringLiteral("Descriptions")});
    // The number shown counts from 1, while Chosen returns an index from 0.
    int number = 1;
    for (const DetectedCable& c : cables)
        m_list->addTopLevelItem(new QTreeWidgetItem({QString::number(number++), widgets::ToQt(c.cableType),
                                                     widgets::ToQt(c.portSetting), widgets::ToQt(c.description)}));
    // Widths are fitted once the rows are in, as they depend on the contents.
    for (int column = 0; column < 4; ++column)
        m_list->resizeColumnToContents(column);
    // Preselecting the first row lets OK work at once; an empty list has no row to select.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    layout->addWidget(m_list, 1);
    layout->addWidget(new QLabel(QStringLiteral("Cable Type Descriptions:\n"
                                                "BRENVOK : BVK Parallel Port qorDOWNLOAD Cable\n"
                                                "USB        : BVK USB qorDOWNLOAD Cable.\n"
                                                "USB2      : Boards with the FTDI USB Host chip.\n\n"
                                                "Port Type Descriptions:\n"
                                                "0x0378 / 0x0278 / 0x03BC : Parallel Port Addresses\n"
                                                "ezUSB-0 : First BVK USB qorDOWNLOAD Cable\n"
                                                "ezUSB-1 : Second BVK USB qorDOWNLOAD Cable...etc...\n"
                                                "FTUSB-0 : First Board with the FTDI USB Host chip\n"
                                                "FTUSB-1 : Second Board with the FTDI USB Host chip...etc..."),
                                 this));
    const widgets::OkCancel buttons = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("&Close"), false);
    layout->addWidget(buttons.box);
    // With no row selected, OK does nothing and the dialog stays open.
    connect(buttons.box, &QDialogButtonBox::accepted, this, [this] {
        if (Chosen() >= 0)
            accept();
    });
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click lands on an item, so it accepts without the check that OK makes.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
}

// The current item can remain after its selection is cleared, for example with Ctrl+click, so both
// are checked. The cast is there because indexOfTopLevelItem takes a non-const pointer; the item
// is not changed.
int CCableDetectedListDlg::Chosen() const
{
    const QTreeWidgetItem* item = m_list->currentItem();
    return item && item->isSelected() ? m_list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

} // namespace fleet
