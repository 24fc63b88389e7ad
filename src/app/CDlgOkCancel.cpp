/*
 * A two-button question dialog laid out in dialog units and scaled to a fixed 215 x 100 pixel box.
 * The constructor places the title, message and buttons and wires OK to accept and Cancel to
 * reject. SetTexts only stores the texts. OnInitDialog puts them on the buttons, labels and window
 * title, then places the dialog relative to the handheld screen.
 */
#include "app/CDlgOkCancel.h"

#include "app/CColorLabel.h"
#include "app/DialogPlacement.h"
#include "app/DialogUnits.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"

#include <QPushButton>

namespace {
// The dialog is laid out on 123 x 57 units and then shown at 215 x 100
// pixels; the controls are scaled to fill that size.
constexpr int kWidthDlu = 123;
constexpr int kHeightDlu = 57;
constexpr QRect kPlacement(15, 90, 215, 100);
// For example, 215 / 123 ≈ 1.75 pixels per unit across and 100 / 57 ≈ 1.75 down, so the 42-unit
// buttons come out about 73 pixels wide.
constexpr double kScaleX = double(kPlacement.width()) / kWidthDlu;
constexpr double kScaleY = double(kPlacement.height()) / kHeightDlu;
}  // namespace

CDlgOkCancel::CDlgOkCancel(QWidget* parent)
    : CQuestionDlg(parent),
      m_okButton(new QPushButton(this)),
      m_cancelButton(new QPushButton(this)) {
    MessageLabel()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_okButton->setDefault(true);
    m_okButton->setAutoDefault(true);
    // Only OK is ever the default, so Return accepts even when Cancel has focus.
    m_cancelButton->setAutoDefault(false);

    TitleLabel()->setGeometry(DluRect(0, 1, 123, 13, kScaleX, kScaleY));
    MessageLabel()->setGeometry(DluRect(3, 15, 120, 24, kScaleX, kScaleY));
    m_okButton->setGeometry(DluRect(15, 40, 42, 13, kScaleX, kScaleY));
    m_cancelButton->setGeometry(DluRect(60, 40, 42, 13, kScaleX, kScaleY));

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgOkCancel::SetTexts(const QString& title, const QString& message, const QString& okText,
                            const QString& cancelText) {
    m_title = title;
    m_message = message;
    m_okText = okText;
    m_cancelText = cancelText;
    Platform::Ui().softKeyboard(false);
}

void CDlgOkCancel::OnInitDialog() {
    m_okButton->setText(m_okText);
    m_cancelButton->setText(m_cancelText);
    TitleLabel()->setText(m_title);
    MessageLabel()->setText(m_message);
    setWindowTitle(m_title);
    const QRect screen = HandheldScreen(parentWidget());
    // The position is relative to the handheld screen: a screen whose top left is (0, 26) puts the
    // dialog at (15, 116).
    setGeometry(kPlacement.translated(screen.topLeft()));
    setFixedSize(kPlacement.size());
}
