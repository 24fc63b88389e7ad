/*
 * Gives the question dialogs their common set-up: styled labels at construction, subclass filling
 * through OnInitDialog() on every exec(), and a border drawn after each paint.
 */
#include "app/CQuestionDlg.h"

#include "app/CColorLabel.h"
#include "app/ControlStyles.h"
#include "app/DialogPlacement.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"

CQuestionDlg::CQuestionDlg(QWidget* parent)
    : QDialog(parent), m_titleLabel(new CColorLabel(this)), m_messageLabel(new QLabel(this)) {
    Platform::Ui().softKeyboard(false);
    SetDialogFont(this);
    SetTitleStyle(*m_titleLabel);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
}

int CQuestionDlg::DoModal() {
    return exec();
}

int CQuestionDlg::exec() {
    // This runs here and not in the constructor, because a virtual call from a base constructor
    // would not reach the subclass.
    OnInitDialog();
    return QDialog::exec();
}

void CQuestionDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    PaintDialogBorder(this);
}
