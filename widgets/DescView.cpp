/*
 * Shows a caption band above a read-only text edit and hands clicks in either of them to the
 * owner. The parts talk through optional callbacks, each tested before its call, so an owner sets
 * just those it needs. One flag decides the band's height, and both the painting and the edit's
 * place derive from that height. Code that changes the flag must therefore call PlaceEdit and
 * update itself.
 */
#include "widgets/DescView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/QtText.h"

namespace widgets {

CColorEdit::CColorEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Read-only, yet black on white like an editable edit.
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, p.color(QPalette::WindowText));
    setPalette(p);
}

void CColorEdit::ClearStatus()
{
    // The callback runs first and the edit is emptied afterwards in any case, so text the callback
    // leaves in the edit goes too.
    if (clearText)
        clearText();
    clear();
}

void CColorEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("StatusMenu"));
    QAction* clearAction = menu.addAction(QStringLiteral("Clear Status Window"));
    // A dismissed menu makes exec return null, which differs from the action, so nothing is
    // cleared then.
    if (menu.exec(event->globalPos()) == clearAction)
        ClearStatus();
}

void CColorEdit::mousePressEvent(QMouseEvent* event)
{
    if (activate)
        activate();
    QPlainTextEdit::mousePressEvent(event);
}

CDescView::CDescView(QWidget* parent) : QWidget(parent), m_editStatus(new CColorEdit(this))
{
    setObjectName(QStringLiteral("StatusView"));
    // Without tracking, move events come only while a button is held, and hideTreeTip would miss a
    // pointer that merely passes.
    setMouseTracking(true);
    m_editStatus->setObjectName(QStringLiteral("StatusPane"));
    m_editStatus->setAccessibleName(QStringLiteral("Status"));
    // The edit covers the pane below the band and takes the presses there, so it has to pass them
    // on.
    m_editStatus->activate = [this] { Activate(); };
}

void CDescView::PlaceEdit()
{
    // In a pane lower than its band the height is cut to 0 instead of going negative. A pane 100
    // high gives the edit 80 pixels under the open band and 95 under the folded one.
    m_editStatus->setGeometry(0, BandHeight(), width(), std::max(0, height() - BandHeight()));
}

void CDescView::resizeEvent(QResizeEvent*)
{
    PlaceEdit();
}

void CDescView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect band = CaptionRect();
    p.fillRect(band, palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(band.topLeft(), band.topRight());
    p.drawLine(band.topLeft(), band.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(band.bottomLeft(), band.bottomRight());
    p.drawLine(band.topRight(), band.bottomRight());
    if (!m_bShowCaption)
        return;
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(band.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, widgets::ToQt(m_strCaption));
}

void CDescView::Activate()
{
    if (activateChainView)
        activateChainView();
}

void CDescView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (CaptionRect().contains(event->position().toPoint())) {
        // No resize event follows from the flag, so the edit is moved and the band redrawn here.
        m_bShowCaption = !m_bShowCaption;
        PlaceEdit();
        update();
    }
    Activate();
    // Qt's handler forwards a double click to mousePressEvent, so activateChainView runs a second
    // time and has to bear that.
    QWidget::mouseDoubleClickEvent(event);
}

void CDescView::mousePressEvent(QMouseEvent* event)
{
    Activate();
    QWidget::mousePressEvent(event);
}

void CDescView::mouseMoveEvent(QMouseEvent* event)
{
    if (hideTreeTip)
        hideTreeTip();
    QWidget::mouseMoveEvent(event);
}

} // namespace widgets
