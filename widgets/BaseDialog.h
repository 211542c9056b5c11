#pragma once

#include <QColor>
#include <QDialog>

class QCloseEvent;

namespace widgets {

// A dialog that paints its own background colour and can run modeless:
// then OK (when its fields validate), Cancel and Close end it and it
// deletes itself, so an owner keeps it in a QPointer. Run modally, it ends
// as a dialog does and survives its window.
class CBaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit CBaseDialog(QWidget* parent = nullptr);

    void SetModeless(bool modeless);
    bool IsModeless() const { return m_modeless; }
    void SetBackColor(const QColor& colour);
    QColor BackColor() const { return m_back; }

    void accept() override; // OK
    void reject() override; // Cancel and Esc

protected:
    // The fields saved into the dialog's members; false keeps the dialog
    // open (the dialog tells the user which field is wrong).
    virtual bool DataExchange() { return true; }
    void closeEvent(QCloseEvent* event) override;

private:
    QColor m_back;
    bool m_modeless = true;
};

} // namespace widgets
