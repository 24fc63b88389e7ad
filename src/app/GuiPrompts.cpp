#include "app/GuiPrompts.h"

#include "app/CDlgOkCancel.h"
#include "app/CDlgStatus.h"
#include "app/CDlgYesNoCancel.h"
#include "app/DialogPlacement.h"
#include "app/TextFit.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QResizeEvent>

GuiPrompts::GuiPrompts(QObject* parent) : QObject(parent) {}

GuiPrompts::~GuiPrompts() {
    while (m_waitDepth > 0) setWaitCursor(false);
}

namespace {

// A message box centred on the handheld's screen (the main window), never
// wider than it and never outside it, however long its text.
class FittedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        const QRect screen = HandheldScreen(parentWidget());
        // A window manager's frame counts: the whole box stays inside.
        const QSize frame = frameGeometry().size() - size();
        const int widest = screen.width() - frame.width();
        QSize boxSize = size();
        if (width() > widest) {
            // The text wraps; a word no line can hold (a file path) is
            // shortened in the middle so that the box, and its buttons, stay
            // on the screen.
            if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                const int room = std::max(label->width() - (width() - widest), 40);
                label->setWordWrap(true);
                label->setText(TextFit::ElideLongWords(text(), label->fontMetrics(), room));
                label->setMinimumWidth(0);
                label->setMaximumWidth(room);
            }
            for (QLabel* label : findChildren<QLabel*>()) label->setWordWrap(true);
            setMinimumSize(0, 0);
            if (layout())
                layout()->activate();
            const int h = layout() && layout()->hasHeightForWidth()
                              ? layout()->totalHeightForWidth(widest)
                              : heightForWidth(widest);
            boxSize = QSize(widest, std::min(std::max(h, minimumSizeHint().height()),
                                             screen.height() - frame.height()));
            setFixedSize(boxSize);
        }
        // No later layout pass may widen it again.
        setMaximumWidth(widest);
        // Placed by the size just set: the window may take it only later.
        PlaceOnScreen(boxSize + frame);
    }
    void resizeEvent(QResizeEvent* event) override {
        QMessageBox::resizeEvent(event);
        if (isVisible())
            PlaceOnScreen(frameGeometry().size() - size() + event->size());
    }

private:
    void PlaceOnScreen(const QSize& outer) {
        const QRect screen = HandheldScreen(parentWidget());
        QRect area(QPoint(0, 0), outer);
        area.moveCenter(screen.center());
        area.moveRight(std::min(area.right(), screen.right()));
        area.moveBottom(std::min(area.bottom(), screen.bottom()));
        area.moveTop(std::max(area.top(), screen.top()));
        area.moveLeft(std::max(area.left(), screen.left()));
        move(area.topLeft());
    }
};

}  // namespace

QWidget* GuiPrompts::Owner() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // No window has the focus (a dialog just closed and no window manager
    // passed it on): the program's main window still owns the next dialog.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QMainWindow*>(window))
            return window;
    }
    return nullptr;
}

int GuiPrompts::messageBox(const QString& caption, const QString& text, Icon icon,
                           Buttons buttons) {
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
        case Icon::None:
            boxIcon = QMessageBox::NoIcon;
            break;
        case Icon::Stop:
        case Icon::Error:
            boxIcon = QMessageBox::Critical;
            break;
        case Icon::Exclamation:
            boxIcon = QMessageBox::Warning;
            break;
        case Icon::Information:
            boxIcon = QMessageBox::Information;
            break;
        case Icon::Question:
            boxIcon = QMessageBox::Question;
            break;
    }
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    int closed = AnswerOk;  // what closing the box without a button means
    switch (buttons) {
        case Buttons::Ok:
            break;
        case Buttons::OkCancel:
            standard = QMessageBox::Ok | QMessageBox::Cancel;
            closed = AnswerCancel;
            break;
        case Buttons::YesNo:
            standard = QMessageBox::Yes | QMessageBox::No;
            closed = AnswerNo;
            break;
        case Buttons::YesNoCancel:
            standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            closed = AnswerCancel;
            break;
    }
    FittedMessageBox box(boxIcon, caption, text, standard, Owner());
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    switch (clicked ? box.standardButton(const_cast<QAbstractButton*>(clicked))
                    : QMessageBox::NoButton) {
        case QMessageBox::Ok:
            return AnswerOk;
        case QMessageBox::Cancel:
            return AnswerCancel;
        case QMessageBox::Yes:
            return AnswerYes;
        case QMessageBox::No:
            return AnswerNo;
        default:
            return closed;
    }
}

int GuiPrompts::okCancel(const QString& title, const QString& message, const QString& okText,
                         const QString& cancelText) {
    CDlgOkCancel dialog(Owner());
    dialog.SetTexts(title, message, okText, cancelText);
    return dialog.DoModal() == QDialog::Accepted ? 1 : 2;
}

int GuiPrompts::yesNoCancel(const QString& message, const QString& title, const QString& yesText,
                            const QString& noText, const QString& cancelText) {
    CDlgYesNoCancel dialog(Owner());
    dialog.SetTexts(message, title, yesText, noText, cancelText);
    dialog.DoModal();
    return dialog.Answer();
}

void GuiPrompts::status(const QString& title, const QString& message, int timeoutMs) {
    CDlgStatus dialog(Owner());
    dialog.SetTexts(title, message);
    dialog.SetTimeout(timeoutMs);
    dialog.DoModal();
}

bool GuiPrompts::password(const QString& expected) {
    return m_password ? m_password(expected) : false;
}

std::optional<QString> GuiPrompts::occupancy(const QString& deptName, const QString& current) {
    if (!m_occupancy)
        return std::nullopt;
    return m_occupancy(deptName, current);
}

void GuiPrompts::setWaitCursor(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_waitDepth;
    } else if (m_waitDepth > 0) {
        // An unmatched "off" must not pop a cursor somebody else set.
        QApplication::restoreOverrideCursor();
        --m_waitDepth;
    }
}

void GuiPrompts::softKeyboard(bool raise) {
    if (m_keyboardUp == raise)
        return;
    m_keyboardUp = raise;
    emit softKeyboardChanged(raise);
}
