#include "app/CDlgOkCancel.h"

#include "app/CColorLabel.h"
#include "app/ControlStyles.h"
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
constexpr double kScaleX = double(kPlacement.width()) / kWidthDlu;
constexpr double kScaleY = double(kPlacement.height()) / kHeightDlu;
}  // namespace

CDlgOkCancel::CDlgOkCancel(QWidget* parent)
    : QDialog(parent),
      m_titleLabel(new CColorLabel(this)),
      m_messageLabel(new QLabel(this)),
      m_okButton(new QPushButton(this)),
      m_cancelButton(new QPushButton(this)) {
    Platform::Ui().softKeyboard(false);
    SetDialogFont(this);
    SetTitleStyle(*m_titleLabel);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_okButton->setDefault(true);
    m_okButton->setAutoDefault(true);
    m_cancelButton->setAutoDefault(false);

    m_titleLabel->setGeometry(DluRect(0, 1, 123, 13, kScaleX, kScaleY));
    m_messageLabel->setGeometry(DluRect(3, 15, 120, 24, kScaleX, kScaleY));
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
    m_titleLabel->setText(m_title);
    m_messageLabel->setText(m_message);
    setWindowTitle(m_title);
    const QRect screen = HandheldScreen(parentWidget());
    setGeometry(kPlacement.translated(screen.topLeft()));
    setFixedSize(kPlacement.size());
}

int CDlgOkCancel::DoModal() {
    return exec();
}

int CDlgOkCancel::exec() {
    OnInitDialog();
    return QDialog::exec();
}

void CDlgOkCancel::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    PaintDialogBorder(this);
}
