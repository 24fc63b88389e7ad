/*
 * Lets the user choose a customer, a candidate date and a route for a count, either from three
 * linked lists or by typing or scanning a customer number. The lists refill in a chain: the
 * customer choice refills the dates, and the date refills the routes and the exported-date line.
 * The customer's candidate dates are kept in the same order as the date list, so a list index also
 * picks a stored date. On acceptance the choice is written to the document, and a date other than
 * today must be confirmed. Focus handling switches Return and Left/Right between the ID field and
 * navigation.
 */
#include "counting/CCustDayView.h"

#include "app/CColorEdit.h"
#include "app/CColorLabel.h"
#include "app/CIconButton.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/ControlStyles.h"
#include "counting/CandidateDates.h"
#include "counting/CountingUi.h"
#include "counting/NumberEntry.h"
#include "platform/Clock.h"
#include "platform/DeviceLocale.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/DateText.h"
#include "store/TextUtil.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

using CountingUi::Place;

namespace {

// Route and customer types are compared with 2 read as 1.
int Normalised(int type) {
    // For example, on a pass of type 1, customers and routes of type 2 are offered as well.
    return type == 2 ? 1 : type;
}

}  // namespace

CCustDayView::CCustDayView(CMainFrame* frame, CMervoDoc* doc)
    : CScreenView(frame, doc, Screen::CustDay) {
    setObjectName(QStringLiteral("CCustDayView"));
    m_title = AddTitleLine();
    m_codeLabel = AddControl<QLabel>(IdCodeLabel);
    m_idCode = AddControl<CColorEdit>(IdCode);
    m_idCode->setMaxLength(12);
    SetFieldStyle(*m_idCode, 20, true);
    m_customerLabel = AddControl<QLabel>(IdCustomerLabel);
    m_customers = AddControl<QComboBox>(IdCustomer);
    m_dayLabel = AddControl<QLabel>(IdDayLabel);
    m_days = AddControl<QComboBox>(IdDay);
    m_routeLabel = AddControl<QLabel>(IdRouteLabel);
    m_routes = AddControl<QComboBox>(IdRoute);
    m_exported = AddControl<QLabel>(IdExported);
    m_next = CountingUi::IconButton(this, IdNext, IconNext, IconNextPressed, IconNextDisabled);
    m_back = CountingUi::IconButton(this, IdBack, IconBack, IconBackPressed, IconBackDisabled);
    m_status = AddStatusLine();
    // The status line goes below the other controls in the stacking order, so it cannot cover
    // them.
    m_status->lower();

    Place(m_codeLabel, 4, 26, 112, 22);
    Place(m_idCode, 118, 24, 118, 26);
    Place(m_customerLabel, 4, 54, 232, 16);
    Place(m_customers, 4, 70, 232, 24);
    Place(m_dayLabel, 4, 98, 232, 16);
    Place(m_days, 4, 114, 232, 24);
    Place(m_routeLabel, 4, 142, 232, 16);
    Place(m_routes, 4, 158, 232, 24);
    Place(m_exported, 4, 188, 232, 18);

    // The message map.
    connect(m_back, &QAbstractButton::clicked, this, &CCustDayView::OnBack);
    connect(m_next, &QAbstractButton::clicked, this, &CCustDayView::OnNext);
    // A new customer clears the stored candidate dates and then refills the dates and routes,
    // because the date list's indexes depend on that customer's dates.
    connect(m_customers, &QComboBox::activated, this, [this] {
        ClearCandidateDatesOfSelected();
        RefreshDays();
    });
    connect(m_days, &QComboBox::activated, this, [this] { FillRoutes(); });
    connect(m_routes, &QComboBox::activated, this, [this] { ShowExportedDate(); });
    connect(m_idCode, &QLineEdit::textChanged, this, [this] { OnIdCodeUpdate(); });
    // Focus changes on these three widgets reach eventFilter, which resets the frame's key modes.
    m_idCode->installEventFilter(this);
    m_customers->installEventFilter(this);
    m_next->installEventFilter(this);
}

// Entering the ID field applies its keys and may show the soft keyboard, and leaving it hides the
// keyboard. Focus on the customer list or Next makes Return advance. The event is always passed on
// to the base filter.
bool CCustDayView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_idCode) {
            ApplyIdFieldKeys();
            if (GetDocument()->Props.ShowScreenKeyboard.IsOn())
                Platform::Ui().softKeyboard(true);
        } else if (watched == m_customers || watched == m_next) {
            Frame()->SetReturnAdvances(true);
        }
    } else if (event->type() == QEvent::FocusOut && watched == m_idCode) {
        Platform::Ui().softKeyboard(false);
        ApplyIdFieldKeys();
    }
    return CScreenView::eventFilter(watched, event);
}

bool CCustDayView::IdFieldHasFocus() const {
    // The window's focus widget, not the focus events: at the first
    // activation the field may take the focus before the frame resets its
    // keys, and an inactive window gets its focus-in only later.
    return !m_idCode->isHidden() && window()->focusWidget() == m_idCode;
}

void CCustDayView::ApplyIdFieldKeys() {
    // Return takes the typed ID and Left/Right move the caret while the
    // field has the focus; elsewhere they navigate.
    const bool inField = IdFieldHasFocus();
    Frame()->SetReturnAdvances(!inField);
    Frame()->SetLeftRightNavigation(!inField);
}

// Only the first activation builds the screen; a later return to it keeps the selection as it was.
void CCustDayView::OnActivateView() {
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    // LoadTexts loads the catalog, so it must run before FillCustomers reads it.
    LoadTexts();
    const bool scan = GetDocument()->Props.ScanCustomerID.IsOn();
    m_idCode->setVisible(scan);
    m_codeLabel->setVisible(scan);
    FillCustomers();
    RefreshDays();
    Platform::Ui().softKeyboard(false);
    Frame()->LayoutScreenControls(IdNext, IdBack, 0, 0, 0, 0, m_status);
    CountingUi::FitText(*m_title, m_title->text(), 16, 11);
    if (scan)
        m_idCode->setFocus();
    else
        m_customers->setFocus();
    // This runs after the focus is set, so the key modes match the widget that now has the focus.
    ApplyIdFieldKeys();
}

void CCustDayView::LoadTexts() {
    CMervoDoc* doc = GetDocument();
    // The storage prefix is set before loading, so the catalog is read from the chosen location.
    doc->Catalog().SetStoragePrefix(doc->Props.Storagelocation);
    doc->Catalog().LoadCatalog();
    m_title->setText(doc->Text(28, QStringLiteral("Customer/Day/Route Selection")));
    m_customerLabel->setText(doc->Text(29, QStringLiteral("Customer")));
    m_dayLabel->setText(doc->Text(30, QStringLiteral("Day")));
    m_routeLabel->setText(doc->Text(31, QStringLiteral("Route")));
    m_codeLabel->setText(doc->Text(138, QStringLiteral("Scan Customer ID")));
}

// For example, with ReplType 3, Task 0 gives 0 and any other task gives 1; any other ReplType is
// returned as it is.
int CCustDayView::ScreenType() const {
    const CMervoDoc* doc = GetDocument();
    // A catalog with routes of both kinds: the task chosen on the task
    // selection screen says which kind of route this pass is for; compared
    // with the mixed type itself, no route could ever be chosen.
    if (doc->ReplType == 3)
        return doc->Task == 0 ? 0 : 1;
    return doc->ReplType;
}

// The customer is looked up by its shown name; an empty list gives null.
CCustomer* CCustDayView::SelectedCustomer() const {
    if (m_customers->count() == 0)
        return nullptr;
    return GetDocument()->Catalog().FindCustomerByName(m_customers->currentText());
}

void CCustDayView::ClearCandidateDatesOfSelected() {
    if (CCustomer* customer = SelectedCustomer())
        customer->ClearCandidateDates();
}

// A customer is offered when its normalised type equals the screen type or is 3. For example, with
// screen type 1, customers of types 2 and 3 are listed but type 0 is not. The document's current
// customer is preselected, or else the first one.
void CCustDayView::FillCustomers() {
    CMervoDoc* doc = GetDocument();
    m_customers->clear();
    int select = 0;
    for (const auto& customer : doc->Catalog().Customers()) {
        const int t = Normalised(int(customer->ReplType));
        if (t != ScreenType() && t != 3)
            continue;
        if (doc->CustNr != 0 && customer->CustNr == doc->CustNr)
            select = m_customers->count();
        m_customers->addItem(customer->CustName);
    }
    if (m_customers->count() > 0)
        m_customers->setCurrentIndex(select);
}

void CCustDayView::RefreshDays() {
    FillDays();
    FillRoutes();
}

void CCustDayView::FillDays() {
    CMervoDoc* doc = GetDocument();
    m_days->clear();
    CCustomer* customer = SelectedCustomer();
    const int type = ScreenType();
    m_dayLabel->setText(type == 1 ? doc->Text(128, QStringLiteral("Date"))
                                  : doc->Text(30, QStringLiteral("Day")));
    if (!customer || customer->GetDayCount() == 0)
        return;
    // The dates are rebuilt on each fill so that index i of the list is CandidateDates()[i];
    // FillRoutes and AcceptSelection rely on this.
    customer->ClearCandidateDates();

    const bool pastWeek = type == 1;
    DateContext context;
    context.now = Platform::Now().nowTime();
    context.sameCustomer = customer->CustNr == doc->CustNr;
    context.countDate = doc->CountDate;
    const CCustomerData& data = doc->CustData();
    // The state of the count only counts for a weekday pass, and only when the document's customer
    // data belongs to this customer and has departments.
    if (!pastWeek && data.CustNr == customer->CustNr && data.GetDeptCount() > 0)
        context.customerDataDone = data.AllCPsDone();
    // A day number qualifies when the customer has a day with that number and a route of the kind
    // this pass needs.
    const DateChoice choice = ListCandidateDates(pastWeek, context, [&](int dayNr) {
        for (const auto& day : customer->Days()) {
            if (day->DayNr != dayNr)
                continue;
            if (pastWeek ? day->HasRouteWithReplType() : day->HasRouteWithoutReplType())
                return true;
        }
        return false;
    });
    for (const auto t : choice.times) {
        customer->AddCandidateDate(t);
        m_days->addItem(Platform::Locale().longDate(LocalDateOf(t)));
    }
    if (m_days->count() > 0)
        m_days->setCurrentIndex(choice.selected);
}

// The day is found through the candidate date at the same index as the date list. Routes must
// match the type exactly, so a route of type 3 is never listed. The document's route is
// preselected only when the customer, day and route code all match.
void CCustDayView::FillRoutes() {
    CMervoDoc* doc = GetDocument();
    m_routes->clear();
    m_selectedDay = nullptr;
    CCustomer* customer = SelectedCustomer();
    if (customer) {
        const int index = m_days->currentIndex();
        const auto& dates = customer->CandidateDates();
        if (index >= 0 && index < int(dates.size()))
            m_selectedDay = customer->FindDayByNr(DayNumberOf(LocalDateOf(dates[index])));
    }
    if (m_selectedDay) {
        const int type = ScreenType();
        int select = 0;
        for (const auto& route : m_selectedDay->Routes()) {
            if (Normalised(route->ReplType) != type)
                continue;
            if (!doc->RouteCode.isEmpty() && customer->CustNr == doc->CustNr &&
                m_selectedDay->DayNr == doc->DayNr && route->RouteCode == doc->RouteCode)
                select = m_routes->count();
            m_routes->addItem(route->RouteDesc);
        }
        if (m_routes->count() > 0)
            m_routes->setCurrentIndex(select);
    }
    ShowExportedDate();
}

// The first day with the selected day's description decides the line, even when it has no exported
// date; an empty date leaves the line blank.
void CCustDayView::ShowExportedDate() {
    m_exported->clear();
    CCustomer* customer = SelectedCustomer();
    if (customer && m_selectedDay) {
        for (const auto& day : customer->Days()) {
            if (day->DayDesc != m_selectedDay->DayDesc)
                continue;
            const QString expDate = day->GetExpDateByDesc(m_routes->currentText());
            if (!expDate.isEmpty())
                m_exported->setText(GetDocument()->Text(45, QStringLiteral("Exported date")) +
                                    QStringLiteral(": ") +
                                    FormatDateText(expDate, QStringLiteral("MMM d, yyyy")));
            break;
        }
    }
    Frame()->SetReturnAdvances(true);
}

QLineEdit* CCustDayView::IdCodeField() const {
    return m_idCode;
}

QString CCustDayView::ExportedDateText() const {
    return m_exported->text();
}

// Any change clears m_found, so an edited ID must be matched again. A number that begins another
// offered number waits for more input.
void CCustDayView::OnIdCodeUpdate() {
    CMervoDoc* doc = GetDocument();
    const QString text = m_idCode->text();
    const FilterResult filtered = FilterNumberInput(text, false);
    if (filtered.removed) {
        // Setting the text runs this handler again for the next kind of character.
        m_idCode->setText(filtered.text);
        m_idCode->setCursorPosition(int(filtered.text.size()));
        CountingUi::Message(doc->Text(60, QStringLiteral("Error data")),
                            doc->Text(139, QStringLiteral("ID Code contains ilegal characters.")));
        return;
    }
    m_found = false;
    SelectTypedCustomer(false);
}

// Only customers in the list count, and the first exact match wins. For example, typing 10 while
// 10 and 1045 are offered matches 10 but is ambiguous, so it is taken only with evenIfAmbiguous;
// typing 1045 is taken at once.
bool CCustDayView::SelectTypedCustomer(bool evenIfAmbiguous) {
    const QString typed = m_idCode->text();
    if (typed.isEmpty())
        return false;
    const double number = ParseNumber(typed);
    int match = -1;
    bool ambiguous = false;
    for (const auto& customer : GetDocument()->Catalog().Customers()) {
        const int index = m_customers->findText(customer->CustName, Qt::MatchExactly);
        if (index < 0)
            continue;  // a customer of the other kind of work is not offered here
        if (customer->CustNr == number) {
            if (match < 0)
                match = index;
        } else if (FormatNumber(customer->CustNr, 0).startsWith(typed)) {
            // 10 while 1045 is offered: the scanner may still be typing.
            ambiguous = true;
        }
    }
    if (match < 0 || (ambiguous && !evenIfAmbiguous))
        return false;
    // Selecting moves the focus to the date list, so the keys are switched back to navigation.
    m_customers->setCurrentIndex(match);
    m_found = true;
    RefreshDays();
    m_days->setFocus();
    ApplyIdFieldKeys();
    return true;
}

// If no customer has been matched yet, and the call is not a Return key press from outside the
// field, the typed number is forced to a match or, when unknown, rejected and cleared. Otherwise
// the dates are refilled and the focus goes to the date list.
void CCustDayView::TakeTypedId(bool fromReturnKey) {
    if (!m_found && (!fromReturnKey || IdFieldHasFocus())) {
        // Return ends the number: a customer whose number begins another
        // one's is taken now.
        if (SelectTypedCustomer(true))
            return;
        CMervoDoc* doc = GetDocument();
        CountingUi::Message(doc->Text(142, QStringLiteral("Error message")),
                            doc->Text(140, QStringLiteral("Customer number is not known!")));
        m_idCode->clear();
        return;
    }
    RefreshDays();
    m_days->setFocus();
    ApplyIdFieldKeys();
}

// Writes the customer, day, route and date to the document; with no day selected, DayNr is 0 and
// RouteCode is empty. DeptLineIndex -1 resets the department position.
bool CCustDayView::AcceptSelection() {
    CMervoDoc* doc = GetDocument();
    const QString name = m_customers->count() > 0 ? m_customers->currentText() : QString();
    doc->CustNr = doc->Catalog().FindCustomerNrByName(name);
    doc->DayNr = m_selectedDay ? m_selectedDay->DayNr : 0;
    doc->RouteCode =
        m_selectedDay ? m_selectedDay->GetRouteCodeByDesc(m_routes->currentText()) : QString();
    doc->DeptLineIndex = -1;

    CCustomer* customer = SelectedCustomer();
    std::int64_t date = 0;
    const int index = m_days->currentIndex();
    if (customer && index >= 0 && index < int(customer->CandidateDates().size()))
        date = customer->CandidateDates()[index];
    doc->CountDate = date;

    // Today's date is accepted silently. Any other date, including none, asks for confirmation,
    // and only answer 1 accepts; a refusal returns the focus to the date list.
    if (date != 0 && LocalDateOf(date) == Platform::Now().now().date())
        return true;
    const QString warning =
        (ScreenType() == 1 ? doc->Text(137, QStringLiteral("Date is not the current date,"))
                           : doc->Text(136, QStringLiteral("Day is not the current day,"))) +
        QStringLiteral("\r\n") + doc->Text(141, QStringLiteral("are you sure ?"));
    const int answer = Platform::Ui().okCancel(doc->Text(63, QStringLiteral("Warning")), warning,
                                               doc->Text(12, QStringLiteral("Ok")),
                                               doc->Text(13, QStringLiteral("Cancel")));
    if (answer == 1)
        return true;
    m_days->setFocus();
    return false;
}

// The candidate dates are cleared before leaving, so a later visit rebuilds them.
void CCustDayView::OnBack() {
    ClearCandidateDatesOfSelected();
    Frame()->OnScreenCommand(Cmd::Back);
}

void CCustDayView::OnNext() {
    Platform::Ui().softKeyboard(false);
    Frame()->SetReturnAdvances(true);
    update();
    Frame()->OnScreenCommand(Cmd::Advance);
}

ScreenMenu CCustDayView::Menu() {
    return {{CCommandEntry{Cmd::Department, QStringLiteral("Departments")}}, {}};
}

// Only Return and Enter are consumed; other keys return false so the frame handles them.
bool CCustDayView::HandleKey(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    TakeTypedId(true);
    return true;
}
