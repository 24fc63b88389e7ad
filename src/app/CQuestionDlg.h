#pragma once

#include <QDialog>

class CColorLabel;
class QLabel;

// What the program's button questions (CDlgOkCancel, CDlgYesNoCancel) share:
// the grey title line above a wrapped message, the soft keyboard lowered
// (it would cover the dialog), the texts moved into the controls just before
// the dialog shows, and the thin border.
class CQuestionDlg : public QDialog {
    Q_OBJECT
public:
    int DoModal();
    int exec() override;

    CColorLabel* TitleLabel() const { return m_titleLabel; }
    QLabel* MessageLabel() const { return m_messageLabel; }

protected:
    explicit CQuestionDlg(QWidget* parent);

    // Fills and places the controls; called by exec() before the dialog shows.
    virtual void OnInitDialog() = 0;

    void paintEvent(QPaintEvent* event) override;

private:
    CColorLabel* m_titleLabel;
    QLabel* m_messageLabel;
};
