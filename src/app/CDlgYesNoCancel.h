#pragma once

#include "app/CQuestionDlg.h"

#include <QString>

class QPushButton;

// The program's three-button question. Yes and No both accept the dialog,
// so callers read Answer(): 1 Yes, 0 No, -1 Cancel (also when the window is
// closed or Escape is pressed).
class CDlgYesNoCancel : public CQuestionDlg {
    Q_OBJECT
public:
    enum AnswerValue { AnswerYes = 1, AnswerNo = 0, AnswerCancel = -1 };

    // Lowers the soft keyboard, which would cover the dialog.
    explicit CDlgYesNoCancel(QWidget* parent = nullptr);

    // Note the order: message first, then title.
    void SetTexts(const QString& message, const QString& title, const QString& yesText,
                  const QString& noText, const QString& cancelText);

    // DoModal() answers QDialog::Accepted after Yes or No, QDialog::Rejected otherwise.
    int Answer() const { return m_answer; }

    QPushButton* YesButton() const { return m_yesButton; }
    QPushButton* NoButton() const { return m_noButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

private:
    void OnInitDialog() override;
    void OnYes();
    void OnNo();
    void OnCancel();

    QString m_message;
    QString m_title;
    QString m_yesText;
    QString m_noText;
    QString m_cancelText;
    int m_answer = AnswerCancel;
    QPushButton* m_yesButton;
    QPushButton* m_noButton;
    QPushButton* m_cancelButton;
};
