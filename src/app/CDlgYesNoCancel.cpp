/*
 * Builds the three-button question on a fixed grid of dialog units and wires each button to its
 * handler. SetTexts only stores the five strings; OnInitDialog copies them into the labels, the
 * buttons and the window title and centres the dialog. Each handler records its answer before
 * closing, Yes and No through accept() and Cancel through reject().
 */
#include "app/CDlgYesNoCancel.h"

#include "app/CColorLabel.h"
#include "app/DialogPlacement.h"
#include "app/DialogUnits.h"

#include <QPushButton>

CDlgYesNoCancel::CDlgYesNoCancel(QWidget* parent)
    : CQuestionDlg(parent),
      m_yesButton(new QPushButton(this)),
      m_noButton(new QPushButton(this)),
      m_cancelButton(new QPushButton(this)) {
    MessageLabel()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    MessageLabel()->setIndent(3);
    // Only Yes is default and auto-default, so Return picks Yes even while No or Cancel has the
    // focus.
    m_yesButton->setDefault(true);
    m_yesButton->setAutoDefault(true);
    m_noButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);

    // In dialog units the buttons are 33 wide at x 6, 43 and 79, under a text area 116 wide; the
    // whole dialog is 116 x 69.
    TitleLabel()->setGeometry(DluRect(0, 1, 116, 11));
    MessageLabel()->setGeometry(DluRect(0, 17, 116, 33));
    m_yesButton->setGeometry(DluRect(6, 52, 33, 14));
    m_noButton->setGeometry(DluRect(43, 52, 33, 14));
    m_cancelButton->setGeometry(DluRect(79, 52, 33, 14));
    setFixedSize(DluRect(0, 0, 116, 69).size());

    connect(m_yesButton, &QPushButton::clicked, this, &CDlgYesNoCancel::OnYes);
    connect(m_noButton, &QPushButton::clicked, this, &CDlgYesNoCancel::OnNo);
    connect(m_cancelButton, &QPushButton::clicked, this, &CDlgYesNoCancel::OnCancel);
}

void CDlgYesNoCancel::SetTexts(const QString& message, const QString& title, const QString& yesText,
                               const QString& noText, const QString& cancelText) {
    m_message = message;
    m_title = title;
    m_yesText = yesText;
    m_noText = noText;
    m_cancelText = cancelText;
}

void CDlgYesNoCancel::OnInitDialog() {
    TitleLabel()->setText(m_title);
    MessageLabel()->setText(m_message);
    m_yesButton->setText(m_yesText);
    m_noButton->setText(m_noText);
    m_cancelButton->setText(m_cancelText);
    setWindowTitle(m_title);
    // Centred on the screen, where the dialog's own position puts it.
    CentreOnHandheldScreen(this);
}

void CDlgYesNoCancel::OnYes() {
    m_answer = AnswerYes;
    accept();
}

void CDlgYesNoCancel::OnNo() {
    m_answer = AnswerNo;
    accept();
}

void CDlgYesNoCancel::OnCancel() {
    m_answer = AnswerCancel;
    reject();
}
