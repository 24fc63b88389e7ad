/*
 * Builds the fixed 200 x 110 About dialog from hand-placed widgets: a centred title line in the
 * title style, a version caption with the version, and an OK button that accepts. The texts are
 * looked up through the frame by number, and painting adds the dialog border after the normal
 * paint.
 */
#include "app/CAboutDlg.h"

#include "app/AppIds.h"
#include "app/CColorLabel.h"
#include "app/CMainFrame.h"
#include "app/ControlStyles.h"
#include "app/DialogPlacement.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(CMainFrame* frame) : QDialog(frame) {
    setWindowTitle(frame->Text(QStringLiteral("25"), QStringLiteral("About Mervo...")));
    setFixedSize(200, 110);

    auto* title = new CColorLabel(this);
    SetTitleStyle(*title);
    title->setAlignment(Qt::AlignCenter);
    title->setText(frame->Text(QStringLiteral("2"), QStringLiteral("Mervo")));
    title->setGeometry(0, 0, 200, 22);

    auto* caption = new QLabel(frame->Text(QStringLiteral("3"), QStringLiteral("Version:")), this);
    caption->setGeometry(20, 34, 80, 20);
    auto* version = new QLabel(AppVersion(), this);
    version->setGeometry(104, 34, 76, 20);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // Being the default button, OK is pressed by Return.
    ok->setDefault(true);
    ok->setGeometry(70, 72, 60, 26);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CAboutDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    PaintDialogBorder(this);
}
