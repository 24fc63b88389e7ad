#pragma once

#include <QDialog>

class CMainFrame;

// The About box: product name, version caption and version.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { IdTitle = 1031, IdVersionCaption = 1017, IdVersion = 1000 };

    explicit CAboutDlg(CMainFrame* frame);

protected:
    void paintEvent(QPaintEvent* event) override;
};
