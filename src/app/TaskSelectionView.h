#pragma once

#include "app/CScreenView.h"

#include <QFont>
#include <QString>

class CColorLabel;
class CIconButton;
class QPushButton;

// The task selection screen: the choice between ordering for the linen room and allocating
// delivered linen, shown when the catalog holds routes of both kinds. The
// focused button and the document's Task always agree.
class TaskSelectionView : public CScreenView {
    Q_OBJECT
public:
    enum : int {
        IdOrder = 1001,
        IdAllocate = 1002,
        IdBack = 1073,
    };

    TaskSelectionView(CMainFrame* frame, CMervoDoc* doc);

    void OnActivateView() override;

    QPushButton* AllocateButton() const { return m_allocate; }
    QPushButton* OrderButton() const { return m_order; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseTask(int task);

    QString m_title;
    CColorLabel* m_titleLabel;
    QPushButton* m_allocate;
    QPushButton* m_order;
    CIconButton* m_back;
    CColorLabel* m_statusLine;
    QFont m_buttonFont;
};
