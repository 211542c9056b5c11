#pragma once

#include <QDialog>
#include <QLineEdit>

#include "stepper/BitBuffer.h"

class QGridLayout;
class QLabel;
class QRadioButton;
class QScrollBar;

namespace stepper {

// The 32-character window on the buffer: keys move along the buffer or
// write a digit at the centre; a click only puts the focus there; the text
// is never edited otherwise.
class CBitWindowEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    void SelectCentre() { setSelection(CBitBuffer::kHalf, 1); }

signals:
    void keyTyped(int key, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    void contextMenuEvent(QContextMenuEvent*) override {}
    // Dropped or composed text is no key: it would change what the window
    // shows and not the buffer.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};

// The editing of one bit buffer of any length for the register shift tool:
// the window moved by a scroll bar, the bit numbers at its edges ("MSB",
// "LHB" | "RHB", "LSB"), binary or hex display, a fill pattern and fills
// with ones and zeros. Derived dialogs add their rows to Extra().
class CBitBufferDialog : public QDialog {
    Q_OBJECT
public:
    explicit CBitBufferDialog(QWidget* parent = nullptr);

    CBitBuffer& Buffer() { return m_buffer; }
    void RefreshWindow();
    void InitScrollBar();
    void SetBitText(const std::string& text);
    std::string GetBitText() const { return m_buffer.GetBitText(); }
    QLineEdit* Pattern() const { return m_pattern; }

protected:
    // A row of the form below the buffer, for the derived dialog.
    QGridLayout* Extra() const { return m_extra; }
    // A read-only row of 32 characters right above the buffer's window,
    // each character over the buffer's character at the same place.
    QLineEdit* AddRowAboveBuffer(const QString& label, const QString& arrow, const QString& name);
    virtual void ShowWindowAt(int position);
    virtual void ToBinary();
    virtual void ToHex();
    void SetHexRadio(bool hex);
    // The label before the window, named by the derived dialog.
    void SetBufferCaption(const QString& text);

private:
    void Scrolled(int action);
    void Typed(int key, const QString& text);
    void Fill(void (CBitBuffer::*fill)());
    void PatternFill();
    static void AsWindowRow(QLineEdit* field);

    CBitBuffer m_buffer;
    QLabel *m_msb, *m_lhb, *m_rhb, *m_lsb;
    QLabel* m_caption;
    CBitWindowEdit* m_window;
    QScrollBar* m_bar;
    QLineEdit* m_pattern;
    QRadioButton *m_hex, *m_binary;
    QGridLayout *m_rows, *m_extra;
    bool m_loading = false;
};

} // namespace stepper
