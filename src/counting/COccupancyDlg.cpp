/*
 * Asks for a department's occupation percentage in a modal dialog with a three-character field.
 * The field is filtered as the user types and checked against 0..999 on Ok. m_lastAccepted holds
 * the starting value, or the last accepted one. The field falls back to it after a rejected
 * character or an invalid entry. Ask builds the dialog on the stack, runs exec and returns the
 * accepted text, or nullopt on cancel.
 */
#include "counting/COccupancyDlg.h"

#include "counting/NumberEntry.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The given percentage is both the first result and the first fallback for rejected input.
COccupancyDlg::COccupancyDlg(const QString& deptName, const QString& percentage, TextLookup text,
                             bool showScreenKeyboard, QWidget* parent)
    : QDialog(parent),
      m_text(std::move(text)),
      m_showKeyboard(showScreenKeyboard),
      m_percentage(percentage),
      m_lastAccepted(percentage) {
    setWindowTitle(m_text(43, QStringLiteral("Enter occupation percentage")));
    auto* title = new QLabel(m_text(43, QStringLiteral("Enter occupation percentage")), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAutoFillBackground(true);
    title->setStyleSheet(QStringLiteral("background:#d4d0c8; padding:2px;"));
    auto* name = new QLabel(deptName, this);
    // Plain text keeps the department name from being read as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    auto* label = new QLabel(m_text(44, QStringLiteral("Percentage")), this);
    m_edit = new QLineEdit(percentage, this);
    // Three characters match the upper bound of 999 checked in accept.
    m_edit->setMaxLength(3);
    m_edit->setAlignment(Qt::AlignRight);
    m_edit->installEventFilter(this);
    auto* ok = new QPushButton(m_text(12, QStringLiteral("Ok")), this);
    auto* cancel = new QPushButton(m_text(13, QStringLiteral("Cancel")), this);
    // As the default button, Ok takes Return, so Return also goes through the check in accept.
    ok->setDefault(true);

    auto* row = new QHBoxLayout();
    row->addWidget(label);
    row->addWidget(m_edit);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(title);
    layout->addWidget(name);
    layout->addLayout(row);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &COccupancyDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &COccupancyDlg::reject);
    connect(m_edit, &QLineEdit::textChanged, this, &COccupancyDlg::OnTextChanged);
    m_edit->setFocus();
    m_edit->selectAll();
}

void COccupancyDlg::OnTextChanged(const QString& text) {
    const FilterResult r = FilterNumberInput(text, false);
    if (!r.removed)
        return;
    // The filtered text is kept, for example "4a" becomes "4". When nothing is left, as with "a",
    // the last accepted value comes back.
    QString kept = r.text;
    if (kept.isEmpty())
        kept = m_lastAccepted;
    m_edit->setText(kept);  // raises this handler again for the next kind of character
    m_edit->setCursorPosition(int(m_edit->text().size()));
    Platform::Ui().messageBox(
        m_text(60, QStringLiteral("Error data")),
        m_text(113, QStringLiteral("You tried to insert an alphanumerical character, this is not "
                                   "allowed here. Please check if the alpha lock is turned off.")),
        Prompts::Icon::None);
}

void COccupancyDlg::accept() {
    const QString text = m_edit->text();
    // A nonzero result means invalid. The field is reset and the dialog stays open.
    if (ValidateEntry(text, 999, 0) != 0) {
        Platform::Ui().messageBox(m_text(60, QStringLiteral("Error data")),
                                  m_text(59, QStringLiteral("Invalid data entered!")),
                                  Prompts::Icon::None);
        m_edit->setText(m_lastAccepted);
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    m_percentage = text;
    m_lastAccepted = text;
    // The soft keyboard is closed before the dialog closes, and only when it is up.
    if (Platform::Ui().softKeyboardUp())
        Platform::Ui().softKeyboard(false);
    QDialog::accept();
}

bool COccupancyDlg::eventFilter(QObject* watched, QEvent* event) {
    // The soft keyboard appears on field focus only when the caller asked for it.
    if (watched == m_edit && event->type() == QEvent::FocusIn && m_showKeyboard)
        Platform::Ui().softKeyboard(true);
    return QDialog::eventFilter(watched, event);
}

std::optional<QString> COccupancyDlg::Ask(const QString& deptName, const QString& percentage,
                                          TextLookup text, bool showScreenKeyboard,
                                          QWidget* parent) {
    COccupancyDlg dlg(deptName, percentage, std::move(text), showScreenKeyboard, parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.Percentage();
}
