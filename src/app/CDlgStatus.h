#pragma once

#include <QDialog>
#include <QString>

class CColorLabel;
class QLabel;

// The self-closing status pop-up of a server exchange: a grey title line
// above the message. It places itself low on the screen (taller when the
// message has a line break), starts its timer and closes itself when the
// timer fires, so the exchange waits that long and no longer.
class CDlgStatus : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDefaultMs = 2000;

    explicit CDlgStatus(QWidget* parent = nullptr);

    void SetTexts(const QString& title, const QString& message);
    // How long the dialog stays up; 0 closes it as soon as the loop runs.
    void SetTimeout(int ms) { m_timeoutMs = ms < 0 ? 0 : ms; }

    // Shows the dialog until its timer has closed it.
    int DoModal();
    int exec() override;

    // Where the dialog goes on the 240 x 320 screen for this message.
    static QRect Placement(const QString& message);

    QString Title() const { return m_title; }
    QString Message() const { return m_message; }
    CColorLabel* TitleLabel() const { return m_titleLabel; }
    QLabel* MessageLabel() const { return m_messageLabel; }
    // The running timer (0 when none); its QTimerEvent closes the dialog.
    int TimerId() const { return m_timerId; }
    int TimeoutMs() const { return m_timeoutMs; }

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();
    void StopTimer();

    QString m_title;
    QString m_message;
    int m_timeoutMs = kDefaultMs;
    int m_timerId = 0;
    CColorLabel* m_titleLabel;
    QLabel* m_messageLabel;
};
