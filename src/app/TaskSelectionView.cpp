/*
 * Implements the two-button task choice. Activation loads the button and title texts from the
 * document and gives the allocate button the focus. A click stores the chosen task and asks the
 * frame to start. An event filter on both buttons keeps the document's Task in step with the focus
 * and lets the arrow keys move between them. Task 1 means allocating and 0 means ordering.
 */
#include "app/TaskSelectionView.h"

#include "app/CColorLabel.h"
#include "app/CIconButton.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace {

// A push button whose caption wraps onto a second line, so the long task
// names fit the narrow screen in the large font.
class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // The style draws the button with its caption cleared. The caption is then drawn again with
    // word wrap inside a small margin, since a plain push button would keep it on one line.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect().adjusted(6, 2, -6, -2), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
};

}  // namespace

TaskSelectionView::TaskSelectionView(CMainFrame* frame, CMervoDoc* doc)
    : CScreenView(frame, doc, Screen::TaskSelection) {
    setAutoFillBackground(true);

    m_statusLine = AddStatusLine();
    m_titleLabel = AddTitleLine();

    m_buttonFont = QFont(QStringLiteral("Arial"));
    m_buttonFont.setStyleHint(QFont::SansSerif);
    m_buttonFont.setPixelSize(18);
    m_buttonFont.setWeight(QFont::Bold);

    // Sizes are in pixels on the 240-wide screen: each button is 200 wide, leaving 20 on either
    // side.
    m_allocate = AddControl<WrappingButton>(IdAllocate);
    m_allocate->setDefault(true);
    m_allocate->setGeometry(20, 44, 200, 64);
    m_order = AddControl<WrappingButton>(IdOrder);
    m_order->setGeometry(20, 124, 200, 64);
    m_back = AddControl<CIconButton>(IdBack);

    // Message map.
    connect(m_allocate, &QPushButton::clicked, this, [this] { ChooseTask(1); });
    connect(m_order, &QPushButton::clicked, this, [this] { ChooseTask(0); });
    connect(m_back, &QAbstractButton::clicked, this,
            [this] { Frame()->OnScreenCommand(Cmd::Back); });
    // These filters keep Task and the focus in step; see eventFilter.
    m_allocate->installEventFilter(this);
    m_order->installEventFilter(this);
}

void TaskSelectionView::OnActivateView() {
    WaitCursor wait(Platform::Ui());
    CMervoDoc* doc = GetDocument();
    m_title = doc->Text(QStringLiteral("1"), QStringLiteral("Start Screen"));
    m_titleLabel->setText(m_title);
    m_allocate->setText(
        doc->Text(QStringLiteral("143"), QStringLiteral("Allocate to Departments")));
    m_order->setText(doc->Text(QStringLiteral("144"), QStringLiteral("Order for Linen Room")));
    m_allocate->setFont(m_buttonFont);
    m_order->setFont(m_buttonFont);

    Platform::Ui().softKeyboard(false);

    m_allocate->setFocus();
    // If the allocate button already had the focus, setFocus sends no FocusIn, so Task is set here
    // as well.
    doc->Task = 1;

    m_back->SetIcons(IconBack, IconBackPressed, IconBackDisabled);
    Frame()->LayoutScreenControls(IdBack, 0, 0, 0, 0, 0, m_statusLine, false, 20, 2);
}

void TaskSelectionView::ChooseTask(int task) {
    CMervoDoc* doc = GetDocument();
    // A new choice clears the day and the count date before the frame starts the chosen task.
    doc->DayNr = 0;
    doc->CountDate = 0;
    doc->Task = task;
    Frame()->OnScreenCommand(Cmd::Start);
}

bool TaskSelectionView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_allocate)
            GetDocument()->Task = 1;
        else if (watched == m_order)
            GetDocument()->Task = 0;
    } else if (event->type() == QEvent::KeyPress) {
        // The arrow keys move between the two task buttons.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true consumes the key so the base class never sees it; every other key falls
        // through to CScreenView.
        if (key == Qt::Key_Up) {
            m_allocate->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (key == Qt::Key_Down) {
            m_order->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return CScreenView::eventFilter(watched, event);
}
