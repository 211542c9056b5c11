/*
 * Paints the wiring of a cable connector for an access mode and runs a small settings form that
 * shows that picture. The constructor copies the caller's fields, fills the controls from them and
 * picks the picture once, so it does not change while the form is open. accept() checks the
 * controls in order and writes them into the copy after both checks have passed. The caller reads
 * the copy back through Fields(), which after Cancel still holds the values passed in.
 */
#include "programs/tarkon/dialogs/deviceinfo/windows/SerialModeDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include "widgets/DialogButtons.h"
#include "widgets/Pictures.h"
#include "widgets/QtText.h"

namespace dialogwindows {

namespace {

using Wires = std::vector<std::pair<const char*, const char*>>;

// A pair holds the connector's label first and the board's pin second; its place in the list gives
// the pin number. The pointers refer to string literals, so a Pinout can be returned and copied
// freely.
struct Pinout {
    const char* title;
    Wires wires;
    Wires serial; // the JTAG connector's serial part
};

// The comparison is exact and case-sensitive, so an empty or differently spelled mode falls
// through to the JTAG table at the end.
Pinout PinoutOf(const std::string& mode)
{
    if (mode == "SERIAL")
        return {"Serial Connector",
                {{"VCC", "VDD"}, {"TCK", "CCLK"}, {"TDI", "DIN"}, {"TDO", "DOUT"}, {"DONE/TRST", "DONE"},
                 {"INITN", "INITN"}, {"QOREN", "PROG"}, {"GND", "GND"}},
                {}};
    if (mode == "Slave SPI" || mode == "I2C")
        return {"Slave SPI Connector",
                {{"TDI", "SISPI"}, {"QOREN", "CSSPISN"}, {"TCK", "CCLK"}, {"TDO", "SOSPI"}, {"VCC", "VDD"},
                 {"GND", "GND"}},
                {}};
    if (mode == "Juvo2 Slave SPI")
        return {"Slave SPI Connector",
                {{"TDI", "SISPI"}, {"QOREN", "SN"}, {"TCK", "CCLK"}, {"TDO", "SPISO"}, {"VCC", "VDD"}, {"GND", "GND"}},
                {}};
    // The empty pairs hold their places: without them GND would be numbered 6 instead of 8, and
    // QOREN in the serial part 1 instead of 2.
    return {"JTAG Connector and Serial",
            {{"VCC", "VDD"}, {"TDI", "TDI"}, {"TMS", "TMS"}, {"TCK", "TCK"}, {"TDO", "TDO"}, {"", ""}, {"", ""},
             {"GND", "GND"}},
            {{"", ""}, {"QOREN", "PROG"}}};
}

} // namespace

QPixmap ConnectorPinout(const std::string& mode, qreal ratio)
{
    const Pinout pinout = PinoutOf(mode);
    // The serial part needs one extra row for its heading. The JTAG table gives 8 + 2 + 1 = 11
    // rows and a height of 34 + 198 = 232; "SERIAL" gives 8 rows and 178.
    const int rows = static_cast<int>(pinout.wires.size() + pinout.serial.size()) + (pinout.serial.empty() ? 0 : 1);
    const int w = 260;
    const int h = 34 + rows * 18;
    return widgets::PaintPicture(
        w, h,
        [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.fillRect(QRectF(0, 0, w, h), QColor(250, 250, 244));
            QFont bold = p.font();
            bold.setPixelSize(12);
            bold.setBold(true);
            p.setFont(bold);
            p.setPen(QColor(30, 30, 30));
            p.drawText(QRectF(0, 4, w, 18), Qt::AlignCenter, QString::fromLatin1(pinout.title));
            QFont plain = bold;
            plain.setBold(false);
            plain.setPixelSize(11);
            p.setFont(plain);
            int y = 28;
            int pin = 1;
            // Draws one pair and moves both y and pin on, so the calls must follow the table's
            // order. It sets its own pen first because the row before may have left the green one.
            const auto row = [&](const std::pair<const char*, const char*>& wire) {
                // The connector's pin with its number, the wire to the board's pin.
                p.setPen(QColor(60, 60, 60));
                p.setBrush(QColor(210, 180, 60));
                p.drawRect(QRectF(88, y + 3, 10, 10));
                p.drawText(QRectF(100, y, 20, 16), Qt::AlignCenter, QString::number(pin++));
                // An unused pin still takes its number and its row; just the wire and the board's
                // label are left out.
                const bool used = *wire.first != '\0';
                p.drawText(QRectF(6, y, 78, 16), Qt::AlignRight | Qt::AlignVCenter,
                           used ? QString::fromLatin1(wire.first) : QStringLiteral("n/c"));
                if (used) {
                    p.setPen(QPen(QColor(40, 90, 200), 1.6));
                    p.drawLine(QPointF(122, y + 8), QPointF(186, y + 8));
                    p.setPen(QColor(20, 100, 40));
                    p.drawText(QRectF(190, y, 66, 16), Qt::AlignLeft | Qt::AlignVCenter,
                               QString::fromLatin1(wire.second));
                }
                y += 18;
            };
            for (const auto& wire : pinout.wires)
                row(wire);
            if (!pinout.serial.empty()) {
                p.setPen(QColor(30, 30, 30));
                p.drawText(QRectF(0, y, w, 16), Qt::AlignCenter, QStringLiteral("Serial"));
                y += 18;
                // The serial part is numbered from 1 again, as a group of its own.
                pin = 1;
                for (const auto& wire : pinout.serial)
                    row(wire);
            }
            // The frame comes last because its height depends on where the rows ended. Without
            // NoBrush it would be filled with the pins' yellow and cover their numbers.
            p.setPen(QColor(120, 120, 120));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(84, 25, 40, y - 25), 3, 3);
        },
        ratio);
}

} // namespace dialogwindows

CSerialModeDlg::CSerialModeDlg(const chainview::SerialModeFields& fields, QWidget* parent)
    : QDialog(parent), m_fields(fields)
{
    setObjectName(QStringLiteral("SerialModeDlg"));
    setWindowTitle(QStringLiteral("Project Setting"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_delay = new QSpinBox(this);
    m_delay->setObjectName(QStringLiteral("tckDelay"));
    // The spin's range; typing keeps the edit's own number, checked at OK.
    m_delay->setRange(0, 99);
    // A stored 0 shows as 1, so OK without an edit stores 1. A stored value above 99 is cut to the
    // spin's 99 and then refused at OK.
    m_delay->setValue(fields.tckDelay == 0 ? 1 : fields.tckDelay);
    m_comment = new QLineEdit(widgets::ToQt(fields.comment), this);
    m_comment->setObjectName(QStringLiteral("comment"));
    form->addRow(QStringLiteral("&TCK Low Pulse Width Delay (1 to 10x):"), m_delay);
    form->addRow(QStringLiteral("C&omment:"), m_comment);
    layout->addLayout(form);
    auto* group = new QGroupBox(QStringLiteral("Connector Pinouts"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_pinout = new QLabel(group);
    m_pinout->setObjectName(QStringLiteral("pinout"));
    m_pinout->setPixmap(dialogwindows::ConnectorPinout(fields.access));
    groupLayout->addWidget(m_pinout, 0, Qt::AlignCenter);
    layout->addWidget(group);
    m_continue = new QCheckBox(QStringLiteral("&Continue Download Even on Error"), this);
    m_continue->setObjectName(QStringLiteral("continueOnError"));
    m_continue->setChecked(fields.continueOnError != 0);
    layout->addWidget(m_continue);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    layout->addWidget(row.box);
    connect(row.box, &QDialogButtonBox::accepted, this, &CSerialModeDlg::accept);
    connect(row.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CSerialModeDlg::accept()
{
    const int delay = m_delay->value();
    // The spin lets 0 and 11 to 99 through, so this check is what keeps the stored delay within 1
    // to 10. Returning without QDialog::accept() leaves the form open, with the number selected
    // for retyping.
    if (delay < 1 || delay > 10) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Please enter an integer between 1 and 10."));
        m_delay->setFocus();
        m_delay->selectAll();
        return;
    }
    // size() counts UTF-16 units: 200 pass and 201 are refused, and a character outside the basic
    // plane counts as two.
    if (m_comment->text().size() > 200) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Please enter no more than 200 characters."));
        m_comment->setFocus();
        return;
    }
    m_fields.tckDelay = delay;
    m_fields.comment = widgets::FromQt(m_comment->text());
    m_fields.continueOnError = m_continue->isChecked() ? 1 : 0;
    QDialog::accept();
}
