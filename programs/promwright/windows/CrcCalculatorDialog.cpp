/*
 * Collects typed data and a format choice and passes both to CalculateCrc at each press of
 * Calculate. The press does not close the dialog, so the data can be changed and calculated again;
 * Cancel closes it through reject().
 */
#include "programs/promwright/windows/CrcCalculatorDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include "programs/promwright/app/CrcCalculator.h"
#include "widgets/QtText.h"

namespace promwright {

CCRCCalculatorDlg::CCRCCalculatorDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CCRCCalculatorDlg"));
    setWindowTitle(QStringLiteral("CRC Calculator"));
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("m_pFormatCombo"));
    // The order counts: the Calculate handler takes index 0 as hexadecimal. Choosing "ASCII
    // Binary" gives index 1, so CalculateCrc then receives false.
    m_format->addItems({QStringLiteral("Hexadecimal"), QStringLiteral("ASCII Binary")});
    auto* formatLabel = new QLabel(QStringLiteral("Data &format:"), this);
    formatLabel->setBuddy(m_format);
    m_format->setAccessibleName(QStringLiteral("Data format"));
    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("m_pEdit"));
    m_edit->setAcceptRichText(false);
    m_edit->setFont(QFont(QStringLiteral("courier"), 10));
    // A long run of digits has no spaces to break at, so lines may wrap between any two
    // characters.
    m_edit->setWordWrapMode(QTextOption::WrapAnywhere);
    m_edit->setAccessibleName(QStringLiteral("Data"));
    // Tab moves on to the next control instead of putting a tab character into the data.
    m_edit->setTabChangesFocus(true);
    auto* calculate = new QPushButton(QStringLiteral("&Calculate"), this);
    calculate->setObjectName(QStringLiteral("m_pCalculate"));
    calculate->setDefault(true);
    // Calculate comes first and keeps C.
    auto* cancel = new QPushButton(QStringLiteral("C&ancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    grid->addWidget(formatLabel, 0, 0);
    grid->addWidget(m_format, 0, 1, 1, 2);
    grid->addWidget(m_edit, 1, 0, 1, 3);
    grid->addWidget(calculate, 2, 0);
    grid->setColumnStretch(1, 1);
    grid->addWidget(cancel, 2, 2);
    // The text is read afresh at each click. Data typed on several lines comes out of
    // toPlainText() with a line feed between them, while lines that are merely wrapped on screen
    // add nothing.
    connect(calculate, &QPushButton::clicked, this, [this] {
        unsigned crc = 0, flipped = 0;
        CalculateCrc(widgets::FromQt(m_edit->toPlainText()), m_format->currentIndex() == 0, crc, flipped);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 220);
}

} // namespace promwright
