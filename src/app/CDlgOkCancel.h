#pragma once

#include "app/CQuestionDlg.h"

#include <QString>

class QPushButton;

// The program's two-button question: a grey title line above a wrapped
// message, and OK / Cancel buttons carrying exactly the texts the caller
// gives (empty texts give empty buttons).
class CDlgOkCancel : public CQuestionDlg {
    Q_OBJECT
public:
    // Lowers the soft keyboard, which would cover the dialog.
    explicit CDlgOkCancel(QWidget* parent = nullptr);

    // Stores the four texts (and lowers the soft keyboard again).
    void SetTexts(const QString& title, const QString& message, const QString& okText,
                  const QString& cancelText);

    // DoModal() shows the dialog at x 15, y 90 (215 x 100) of the screen and
    // answers QDialog::Accepted for the OK button, QDialog::Rejected for Cancel.

    QString Title() const { return m_title; }
    QString Message() const { return m_message; }
    QPushButton* OkButton() const { return m_okButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

private:
    void OnInitDialog() override;

    QString m_message;
    QString m_title;
    QString m_okText;
    QString m_cancelText;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
};
