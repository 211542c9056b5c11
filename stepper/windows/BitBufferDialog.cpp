/*
 * Shows a bit buffer through a narrow window of characters, with edge numbers, a scroll bar, a
 * format choice and fill buttons around it. The buffer object holds the text and the place; the
 * widgets only display it. Keys, scroll steps, fills and format changes act on the buffer first,
 * and ShowWindowAt then redraws labels, text and bar from it. m_loading marks the times when the
 * code itself moves the bar, so that its valueChanged signal is not taken for the user's. After a
 * change of text or format, InitScrollBar has to run before RefreshWindow.
 */
#include "stepper/windows/BitBufferDialog.h"

#include <optional>

#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "widgets/QtText.h"

namespace stepper {

namespace {

// The accessible name drops the mnemonic mark, so "Fill w/ (&1)s" is read as "Fill w/ (1)s".
// Auto-default is off because Enter in a dialog would otherwise press such a button.
QPushButton* Button(const char* text, const char* name)
{
    auto* b = new QPushButton(QString::fromLatin1(text));
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(QString::fromLatin1(text).remove(QLatin1Char('&')));
    b->setAutoDefault(false);
    return b;
}

QLabel* Number(const char* name, Qt::Alignment align)
{
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(align);
    // Room for five digits is kept from the start, so the row does not shift as shorter numbers
    // grow while scrolling.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    return l;
}

} // namespace

void CBitWindowEdit::keyPressEvent(QKeyEvent* event)
{
    // Tab and Backtab go to the base class and are not reported as typed keys, so they never reach
    // the buffer.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Esc and Enter are the dialog's: they close it or run its default button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An ignored key event passes on to the parent widget, which is how the dialog gets it.
        event->ignore();
        return;
    }
    // The base class is not called, so a key never edits the shown text itself. The connected slot
    // runs within the emit and rewrites the text, which drops the selection; that is why the
    // centre is selected afterwards.
    emit keyTyped(event->key(), event->text());
    SelectCentre();
}

void CBitWindowEdit::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }

void CBitWindowEdit::dropEvent(QDropEvent* event) { event->ignore(); }

void CBitWindowEdit::inputMethodEvent(QInputMethodEvent* event) { event->ignore(); }

// The base class would put the cursor where the mouse is, and the marked centre would no longer be
// the digit that a key writes. Focus is therefore set by hand and the centre marked again.
void CBitWindowEdit::mousePressEvent(QMouseEvent*)
{
    setFocus(Qt::MouseFocusReason);
    SelectCentre();
}

// Builds the widgets and connects them, but shows no bits yet: the window stays empty until the
// text is set, InitScrollBar has run and RefreshWindow is called.
CBitBufferDialog::CBitBufferDialog(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    // Row label, arrow in, the 32 characters, arrow out: a row a derived
    // dialog adds above the buffer lines up with it character by character.
    m_rows = new QGridLayout;
    m_rows->setColumnStretch(2, 1);
    auto* numbers = new QHBoxLayout;
    m_msb = Number("msb", Qt::AlignLeft);
    m_lhb = Number("lhb", Qt::AlignRight);
    m_rhb = Number("rhb", Qt::AlignLeft);
    m_lsb = Number("lsb", Qt::AlignRight);
    numbers->addWidget(new QLabel(QStringLiteral("MSB")));
    numbers->addWidget(m_msb);
    numbers->addStretch();
    numbers->addWidget(new QLabel(QStringLiteral("LHB")));
    numbers->addWidget(m_lhb);
    numbers->addWidget(new QLabel(QStringLiteral("|")));
    numbers->addWidget(m_rhb);
    numbers->addWidget(new QLabel(QStringLiteral("RHB")));
    numbers->addStretch();
    numbers->addWidget(m_lsb);
    numbers->addWidget(new QLabel(QStringLiteral("LSB")));
    // Grid rows: 0 holds the numbers, 1 stays free for AddRowAboveBuffer, 2 is the window and 3
    // the bar. All of them use column 2, so they share one width.
    m_rows->addLayout(numbers, 0, 2);

    m_window = new CBitWindowEdit;
    m_window->setObjectName(QStringLiteral("bitWindow"));
    m_window->setAccessibleName(QStringLiteral("Buffer"));
    AsWindowRow(m_window);
    // The caption before the window, named by the derived dialog.
    m_caption = new QLabel(QStringLiteral("Buffer"));
    m_caption->setObjectName(QStringLiteral("bufferCaption"));
    m_caption->setBuddy(m_window);
    m_rows->addWidget(m_caption, 2, 0);
    m_rows->addWidget(m_window, 2, 2);
    m_rows->addWidget(new QLabel(QStringLiteral("-> TDI")), 2, 3);
    m_bar = new QScrollBar(Qt::Horizontal);
    m_bar->setObjectName(QStringLiteral("bitScroll"));
    // This gives the slider its size relative to the range. The distance of a page step comes from
    // the buffer, in Scrolled.
    m_bar->setPageStep(CBitBuffer::kWindow);
    m_bar->setSingleStep(1);
    m_rows->addWidget(m_bar, 3, 2);
    layout->addLayout(m_rows);

    auto* tools = new QHBoxLayout;
    auto* format = new QGroupBox(QStringLiteral("Format"));
    auto* formats = new QHBoxLayout(format);
    m_hex = new QRadioButton(QStringLiteral("&Hex"));
    m_hex->setObjectName(QStringLiteral("hex"));
    m_binary = new QRadioButton(QStringLiteral("&Binary"));
    m_binary->setObjectName(QStringLiteral("binary"));
    m_binary->setChecked(true);
    formats->addWidget(m_hex);
    formats->addWidget(m_binary);
    tools->addWidget(format);
    auto* fill = new QGroupBox(QStringLiteral("Buffer Fill"));
    auto* fills = new QHBoxLayout(fill);
    auto* patternFill = Button("&Pattern Fill", "patternFill");
    fills->addWidget(patternFill);
    fills->addWidget(new QLabel(QStringLiteral("->")));
    m_pattern = new QLineEdit;
    m_pattern->setObjectName(QStringLiteral("pattern"));
    m_pattern->setAccessibleName(QStringLiteral("Pattern"));
    fills->addWidget(m_pattern);
    auto* ones = Button("Fill w/ (&1)s", "fillOnes");
    auto* zeros = Button("Fill w/ (&0)s", "fillZeros");
    fills->addWidget(ones);
    fills->addWidget(zeros);
    tools->addWidget(fill, 1);
    layout->addLayout(tools);
    m_extra = new QGridLayout;
    layout->addLayout(m_extra);

    // Qt emits actionTriggered after moving the slider but before changing the value, which gives
    // Scrolled the chance to put in the buffer's own position. The valueChanged handler below
    // serves changes of value that do not come that way.
    connect(m_bar, &QScrollBar::actionTriggered, this, &CBitBufferDialog::Scrolled);
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int v) {
        if (m_loading)
            return;
        m_buffer.SetPosition(v);
        ShowWindowAt(m_buffer.Position());
    });
    connect(m_window, &CBitWindowEdit::keyTyped, this, &CBitBufferDialog::Typed);
    // The clicked signal comes from the user only, not from setChecked, so SetHexRadio can set the
    // buttons without starting another conversion.
    connect(m_hex, &QRadioButton::clicked, this, [this] { ToHex(); });
    connect(m_binary, &QRadioButton::clicked, this, [this] { ToBinary(); });
    connect(patternFill, &QPushButton::clicked, this, &CBitBufferDialog::PatternFill);
    connect(ones, &QPushButton::clicked, this, [this] { Fill(&CBitBuffer::FillOnes); });
    connect(zeros, &QPushButton::clicked, this, [this] { Fill(&CBitBuffer::FillZeros); });
}

// The fixed font gives each character the same width, which keeps stacked rows in line. It has to
// be set before the width is measured; the minimum is two characters more than the window holds.
void CBitBufferDialog::AsWindowRow(QLineEdit* field)
{
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field->setAlignment(Qt::AlignCenter);
    field->setMaxLength(CBitBuffer::kWindow);
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QString(CBitBuffer::kWindow + 2, QLatin1Char('0'))));
}

// The field takes row 1 of the grid, which has room for one such row, so call this once per
// dialog. It is read-only and left out of the Tab order, but a click can still focus it, for
// instance to copy the text.
QLineEdit* CBitBufferDialog::AddRowAboveBuffer(const QString& label, const QString& arrow, const QString& name)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setAccessibleName(QString(label).remove(QLatin1Char(':')));
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::ClickFocus);
    AsWindowRow(field);
    m_rows->addWidget(new QLabel(label), 1, 0);
    m_rows->addWidget(new QLabel(arrow), 1, 1);
    m_rows->addWidget(field, 1, 2);
    return field;
}

// Sets the buffer's flag and the matching radio button together, without converting any text;
// ToHex and ToBinary do the conversion before they call this.
void CBitBufferDialog::SetHexRadio(bool hex)
{
    m_buffer.SetHexFlag(hex);
    (hex ? m_hex : m_binary)->setChecked(true);
}

void CBitBufferDialog::SetBufferCaption(const QString& text)
{
    m_caption->setText(text);
}

// Changes the buffer alone. The bar's range and the shown characters stay as they were until
// InitScrollBar and RefreshWindow are called.
void CBitBufferDialog::SetBitText(const std::string& text) { m_buffer.SetBitText(text); }

void CBitBufferDialog::InitScrollBar()
{
    // The buffer goes first because the bar's range is read from it just after.
    m_buffer.InitScrollBar();
    // Both setRange and setValue can emit valueChanged, whose handler would write a position into
    // the buffer halfway through the setup.
    m_loading = true;
    m_bar->setRange(0, m_buffer.MaxPosition());
    m_bar->setValue(0);
    m_loading = false;
}

// ShowWindowAt is virtual, so a derived dialog's version also runs on each refresh.
void CBitBufferDialog::RefreshWindow() { ShowWindowAt(m_buffer.Position()); }

void CBitBufferDialog::ShowWindowAt(int position)
{
    const CBitBuffer::Window w = m_buffer.ShowWindowAt(position);
    m_msb->setText(widgets::ToQt(w.msb));
    m_lhb->setText(widgets::ToQt(w.lhb));
    m_rhb->setText(widgets::ToQt(w.rhb));
    m_lsb->setText(widgets::ToQt(w.lsb));
    m_window->setText(widgets::ToQt(w.text));
    // Without the flag, the valueChanged handler would write the bar's value back into the buffer
    // and draw the window a second time.
    m_loading = true;
    m_bar->setValue(position);
    m_loading = false;
    // Must come after setText, which clears the selection.
    m_window->SelectCentre();
}

void CBitBufferDialog::Scrolled(int action)
{
    // The bar has moved its slider by its own steps already; the buffer's
    // steps replace them (a page is half the window, the bar a window wide).
    std::optional<std::string> message;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: m_buffer.OnScroll(CBitBuffer::Scroll::LineLeft); break;
    case QAbstractSlider::SliderSingleStepAdd: m_buffer.OnScroll(CBitBuffer::Scroll::LineRight); break;
    case QAbstractSlider::SliderPageStepSub: m_buffer.OnScroll(CBitBuffer::Scroll::PageLeft); break;
    case QAbstractSlider::SliderPageStepAdd: m_buffer.OnScroll(CBitBuffer::Scroll::PageRight); break;
    case QAbstractSlider::SliderMove: m_buffer.OnScroll(CBitBuffer::Scroll::Thumb, m_bar->sliderPosition()); break;
    // Only this step's message is kept; it is shown below, after the bar has been put right.
    case QAbstractSlider::SliderToMinimum: message = m_buffer.OnScroll(CBitBuffer::Scroll::ToStart); break;
    default: break; // the far right end is no request of the window's
    }
    // Qt takes the slider position as the new value once this slot returns, so it must be the
    // buffer's position by then. A jump to the far right end, which the switch does not handle, is
    // undone here too.
    m_bar->setSliderPosition(m_buffer.Position());
    if (message)
        QMessageBox::information(this, windowTitle(), widgets::ToQt(*message));
    ShowWindowAt(m_buffer.Position());
    // Focus goes back to the window so that typing can go on right after scrolling.
    m_window->setFocus();
}

// Backspace only moves left, like the arrow key; it deletes nothing. Other keys count when they
// carry exactly one character, so Shift alone or a function key does nothing. A character outside
// Latin-1 reaches the buffer as 0.
void CBitBufferDialog::Typed(int key, const QString& text)
{
    if (key == Qt::Key_Left || key == Qt::Key_Backspace)
        m_buffer.MoveOne(CBitBuffer::Move::Left);
    else if (key == Qt::Key_Right)
        m_buffer.MoveOne(CBitBuffer::Move::Right);
    else if (text.size() == 1)
        m_buffer.Key(text.at(0).toLatin1());
    RefreshWindow();
}

// Takes the fill as a pointer to member, so both buttons share one path. The bar's range is left
// alone; only the window is drawn again.
void CBitBufferDialog::Fill(void (CBitBuffer::*fill)())
{
    (m_buffer.*fill)();
    RefreshWindow();
}

void CBitBufferDialog::PatternFill()
{
    // The cleaned pattern goes back into the field before the fill, so the user sees exactly what
    // was used.
    const std::string clean = m_buffer.CleanPattern(widgets::FromQt(m_pattern->text()));
    m_pattern->setText(widgets::ToQt(clean));
    m_buffer.PatternFill(clean);
    RefreshWindow();
}

// Converts the buffer and hands it the pattern as well, writing the result back to the field. The
// bar is then set up again from the start, since a hex digit stands for four bits: 32 binary
// characters become 8 hex digits, and a place in one form does not fit the other.
void CBitBufferDialog::ToBinary()
{
    // A click on the form already shown changes nothing, not even the place.
    if (!m_buffer.Hex())
        return;
    std::string pattern = widgets::FromQt(m_pattern->text());
    m_buffer.ToBinary(pattern);
    m_pattern->setText(widgets::ToQt(pattern));
    SetHexRadio(false);
    InitScrollBar();
    RefreshWindow();
}

// The mirror of ToBinary, with the same order: convert, set the flag and radio button, reset the
// bar, then draw. Drawing earlier would use the old range.
void CBitBufferDialog::ToHex()
{
    if (m_buffer.Hex())
        return;
    std::string pattern = widgets::FromQt(m_pattern->text());
    m_buffer.ToHex(pattern);
    m_pattern->setText(widgets::ToQt(pattern));
    SetHexRadio(true);
    InitScrollBar();
    RefreshWindow();
}

} // namespace stepper
