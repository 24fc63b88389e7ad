#include "app/Kiosk.h"

#include "app/CMainFrame.h"

#include <QBoxLayout>

void ShowKiosk(CMainFrame& frame) {
    // The frame is the handheld's size; full screen it may grow.
    frame.setMinimumSize(0, 0);
    frame.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    frame.setWindowFlag(Qt::FramelessWindowHint, true);

    QWidget* central = frame.centralWidget();
    if (auto* column = qobject_cast<QBoxLayout*>(central->layout())) {
        for (int i = 0; i < column->count(); ++i) {
            if (QWidget* part = column->itemAt(i)->widget())
                column->setAlignment(part, Qt::AlignHCenter);
        }
        column->insertStretch(0);
        column->addStretch();
    }
    central->setObjectName(QStringLiteral("kioskBackground"));
    central->setStyleSheet(QStringLiteral("QWidget#kioskBackground { background: black; }"));
    frame.showFullScreen();
    // A kiosk session often has no window manager to hand the keys over.
    frame.activateWindow();
}
