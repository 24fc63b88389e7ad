/*
 * A frameless status popup that closes itself. SetTexts stores a title and message. exec then puts
 * them on the labels, starts a timeout timer and places the popup according to whether the message
 * has a line break. The first tick of that timer accepts the dialog. The timer is stopped both on
 * that tick and when exec returns.
 */
#include "app/CDlgStatus.h"

#include "app/CColorLabel.h"
#include "app/ControlStyles.h"
#include "app/DialogPlacement.h"
#include "app/DialogUnits.h"

#include <QLabel>
#include <QTimerEvent>

namespace {
// Laid out on 112 x 53 units; the title line keeps its height, the message
// takes whatever the placement leaves below it.
constexpr int kWidthDlu = 112;
constexpr int kTitleHeightDlu = 13;
constexpr int kMargin = 3;
}  // namespace

CDlgStatus::CDlgStatus(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_titleLabel(new CColorLabel(this)),
      m_messageLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("StatusPopup"));
    SetDialogFont(this);
    SetTitleStyle(*m_titleLabel);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setTextFormat(Qt::PlainText);
    // Server texts may hold '<' or '&': shown as they are.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setAlignment(Qt::AlignCenter);
}

void CDlgStatus::SetTexts(const QString& title, const QString& message) {
    m_title = title;
    m_message = message;
}

QRect CDlgStatus::Placement(const QString& message) {
    // A message with a line break gets the taller 100-pixel box, starting 20 pixels higher. A
    // single line gets 60 pixels at y 90.
    return message.contains(QLatin1Char('\n')) ? QRect(27, 70, 184, 100) : QRect(27, 90, 184, 60);
}

int CDlgStatus::DoModal() {
    // DoModal goes through exec, so either call runs OnInitDialog and starts the timer.
    return exec();
}

int CDlgStatus::exec() {
    OnInitDialog();
    const int result = QDialog::exec();
    StopTimer();  // closed some other way: no tick may reach a hidden dialog
    return result;
}

void CDlgStatus::OnInitDialog() {
    m_titleLabel->setText(m_title);
    m_messageLabel->setText(m_message);
    setWindowTitle(m_title);
    // Any earlier timer is stopped first, so a second exec does not leave two timers running.
    StopTimer();
    m_timerId = startTimer(m_timeoutMs);

    const QRect placement = Placement(m_message);
    const QRect screen = HandheldScreen(parentWidget());
    setFixedSize(placement.size());
    move(placement.topLeft() + screen.topLeft());

    // For example, 184 / 112 ≈ 1.64 pixels per unit, so the 13-unit title line is about 21 pixels
    // high.
    const double scaleX = double(placement.width()) / kWidthDlu;
    const QRect title = DluRect(0, 0, kWidthDlu, kTitleHeightDlu, scaleX);
    m_titleLabel->setGeometry(title.adjusted(1, 1, -1, 0));
    // The message sits one margin below the title and keeps a margin on each side. In the 60-pixel
    // box it gets about 60 − 21 − 9 = 30 pixels.
    m_messageLabel->setGeometry(QRect(kMargin, title.bottom() + 1 + kMargin,
                                      placement.width() - 2 * kMargin,
                                      placement.height() - title.height() - 3 * kMargin));
}

void CDlgStatus::StopTimer() {
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void CDlgStatus::timerEvent(QTimerEvent* event) {
    // Timers other than the timeout go on to QDialog.
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QDialog::timerEvent(event);
        return;
    }
    // The timer is stopped before accepting, so the timeout acts only once.
    StopTimer();
    accept();
}

void CDlgStatus::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    PaintDialogBorder(this);
}
