/*
 * Parents each screen to the frame's screen area and tags child controls with a numeric
 * identifier, kept as a Qt dynamic property and found again by searching the children. It also
 * holds the default answers of the frame hooks: leaving and switching are allowed, and the other
 * hooks decline.
 */
#include "app/CScreenView.h"

#include "app/AppIds.h"
#include "app/CColorLabel.h"
#include "app/CMainFrame.h"
#include "app/ControlStyles.h"

namespace {
const char kIdProperty[] = "mervoControlId";
}

// A null frame leaves the view without a parent widget.
CScreenView::CScreenView(CMainFrame* frame, CMervoDoc* doc, int screenNumber)
    : QWidget(frame ? frame->ScreenArea() : nullptr),
      m_frame(frame),
      m_doc(doc),
      m_screen(screenNumber) {}

CScreenView::~CScreenView() = default;

void CScreenView::SetControlId(QWidget* control, int id) {
    if (control)
        control->setProperty(kIdProperty, id);
}

int CScreenView::ControlId(const QWidget* control) {
    // An untagged control or a null one reads as 0, which is why Control() refuses identifiers of
    // 0 or less.
    return control ? control->property(kIdProperty).toInt() : 0;
}

QWidget* CScreenView::Control(int id) const {
    if (id <= 0)
        return nullptr;
    // findChildren searches recursively, so nested controls are found too; when two share an
    // identifier, the first in that order wins.
    const auto children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (ControlId(child) == id)
            return child;
    }
    return nullptr;
}

CColorLabel* CScreenView::AddTitleLine() {
    auto* title = AddControl<CColorLabel>(Ctl::Title);
    SetTitleStyle(*title);
    return title;
}

CColorLabel* CScreenView::AddStatusLine() {
    return AddControl<CColorLabel>(Ctl::StatusLine);
}

bool CScreenView::CanLeave(bool) {
    return true;
}

bool CScreenView::NextStep() {
    return false;
}

bool CScreenView::AcceptSelection() {
    return false;
}

bool CScreenView::PrepareSwitch(std::uint32_t) {
    return true;
}

bool CScreenView::HandleKey(int) {
    return false;
}

void CScreenView::ListStep(int, std::uint32_t) {}

bool CScreenView::HandleCommand(std::uint32_t) {
    return false;
}

bool CScreenView::AllDoneCheck() {
    return false;
}
