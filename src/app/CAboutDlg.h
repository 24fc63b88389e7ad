#pragma once

#include <QDialog>

class CMainFrame;

// The About box: product name, version caption and version.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { IDC_TITLE = 1031, IDC_VERSION_CAPTION = 1017, IDC_VERSION = 1000 };

    explicit CAboutDlg(CMainFrame* frame);

protected:
    void paintEvent(QPaintEvent* event) override;
};
