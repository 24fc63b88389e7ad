/*
 * Builds a modal password dialog: a drawn caption, a label-and-entry row, and Ok and Cancel, with
 * every text taken from the given lookup by key and default. Ok reaches accept, which closes the
 * dialog only on an exact match with the expected text; otherwise it shows a message box and
 * returns focus to the entry. The entry's focus-in raises the soft keyboard when asked for, and
 * done lowers it on every way of closing. Ask builds, sizes, centres and runs the dialog.
 */
#include "config/CDlgPassword.h"

#include "app/CColorLabel.h"
#include "app/ControlStyles.h"
#include "app/DialogPlacement.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgPassword::CDlgPassword(QString expected, TextLookup text, bool showScreenKeyboard,
                           QWidget* parent)
    : QDialog(parent),
      m_expected(std::move(expected)),
      m_text(std::move(text)),
      m_showKeyboard(showScreenKeyboard) {
    SetDialogFont(this);
    const QString caption = m_text(1250, QStringLiteral("Enter Password"));
    setWindowTitle(caption);
    // Drawn in the dialog too: the handheld shows no window title bar.
    auto* title = new CColorLabel(caption, this);
    SetTitleStyle(*title);
    title->setAlignment(Qt::AlignCenter);
    m_label = new QLabel(m_text(11, QStringLiteral("Password")), this);
    m_entry = new QLineEdit(this);
    m_entry->setEchoMode(QLineEdit::Password);
    // This filter is what raises the soft keyboard; see eventFilter.
    m_entry->installEventFilter(this);
    auto* ok = new QPushButton(m_text(12, QStringLiteral("Ok")), this);
    auto* cancel = new QPushButton(m_text(13, QStringLiteral("Cancel")), this);
    // Return in the entry presses Ok, the default button, so it always goes through the password
    // check and never cancels.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    cancel->setAutoDefault(false);

    auto* row = new QHBoxLayout();
    row->addWidget(m_label);
    row->addWidget(m_entry, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 6);
    layout->addWidget(title);
    layout->addLayout(row);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CDlgPassword::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgPassword::reject);
    // Focus starts in the entry, so the password can be typed without tapping the field first.
    FocusEntry();
}

void CDlgPassword::FocusEntry() {
    m_entry->setFocus();
    // Selecting all lets a retry after a wrong password type over the old attempt instead of
    // adding to it.
    m_entry->selectAll();
}

void CDlgPassword::accept() {
    // This is an exact, case-sensitive QString comparison, with no trimming of spaces.
    if (m_entry->text() == m_expected) {
        QDialog::accept();
        return;
    }
    Platform::Ui().messageBox(m_text(11, QStringLiteral("Password")),
                              m_text(14, QStringLiteral("Wrong password")) + QLatin1Char('\n') +
                                  m_text(15, QStringLiteral("Please try again!")),
                              Prompts::Icon::None);
    // The dialog stays open for another try, and no count of tries is kept.
    FocusEntry();
}

void CDlgPassword::done(int result) {
    // The keyboard raised for the entry would cover the screen behind.
    Platform::Ui().softKeyboard(false);
    QDialog::done(result);
}

bool CDlgPassword::eventFilter(QObject* watched, QEvent* event) {
    // Only the entry's focus-in raises the keyboard, and only when showScreenKeyboard was true.
    // Lowering it is left to done.
    if (watched == m_entry && event->type() == QEvent::FocusIn && m_showKeyboard)
        Platform::Ui().softKeyboard(true);
    return QDialog::eventFilter(watched, event);
}

void CDlgPassword::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The border is painted after the base class, so it lies on top of the background.
    PaintDialogBorder(this);
}

bool CDlgPassword::Ask(const QString& expected, TextLookup text, bool showScreenKeyboard,
                       QWidget* parent) {
    CDlgPassword dlg(expected, std::move(text), showScreenKeyboard, parent);
    // The dialog is sized before it is centred, so the centring uses its final size.
    dlg.adjustSize();
    CentreOnHandheldScreen(&dlg);
    // exec runs the modal loop. Cancel, Escape or closing the dialog give Rejected, so Ask returns
    // false.
    return dlg.exec() == QDialog::Accepted;
}
