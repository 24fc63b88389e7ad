#pragma once

#include "app/AppIds.h"
#include "app/CColorEdit.h"
#include "app/CMainFrame.h"
#include "app/CMervoDoc.h"
#include "app/StartScreens.h"
#include "config/Properties.h"
#include "config/ShippedLanguages.h"
#include "counting/CCustDayView.h"
#include "counting/CDeptCPView.h"
#include "counting/COccupancyDlg.h"
#include "counting/CProdView.h"
#include "counting/CandidateDates.h"
#include "counting/CountingScreens.h"
#include "store/CCustomerData.h"
#include "store/DateText.h"
#include "support/TestDevice.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>

// A document and a frame with the counting screens on a fresh device that
// holds the data of tests/fixtures/counting as an import leaves it.
class CountingTest : public DeviceTest {
protected:
    void SetUp() override {
        const QDir fixtures(QStringLiteral(MERVO_FIXTURES_DIR "/counting"));
        for (const QString& name : fixtures.entryList(QDir::Files))
            device.write(QStringLiteral("\\Linen_XML\\Backup_XML\\") + name,
                         Fixture(QStringLiteral("counting/") + name));
        device.makeDirs(QStringLiteral("\\Linen_XML\\Log"));
        MakeApp();
    }
    void TearDown() override { CloseApp(); }

    void MakeApp() {
        doc = std::make_unique<CMervoDoc>();
        doc->FirstStart = false;
        doc->ReplType = 0;
        doc->Props.ShowNormStockLevel = Flag::Of(true);
        doc->Props.ScanCustomerID = Flag::Of(true);
        doc->Props.ScanDepartmentID = Flag::Of(false);
        doc->Props.AllowProdChangeSeq = Flag::Of(true);
        doc->Props.DebugModeActive = Flag::Of(false);
        frame = std::make_unique<CMainFrame>(doc.get());
        RegisterStartScreens(*frame);
        RegisterCountingScreens(*frame);
        frame->show();
        frame->activateWindow();
        QApplication::setActiveWindow(frame.get());
        QApplication::processEvents();
    }
    // As leaving the program: the document saves what is pending when destroyed.
    void CloseApp() {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        doc.reset();
    }

    // Screen 2 for a count.
    CCustDayView* OpenCustDay() {
        frame->OnScreenCommand(Cmd::Start);
        Flush();
        return qobject_cast<CCustDayView*>(frame->ActiveView());
    }
    // Screen 3 of customer 1045 on today's delivery (typed ID, then Enter).
    CDeptCPView* OpenDepartments(const char* id = "1045") {
        OpenCustDay();
        Type(id);
        Key(Qt::Key_Return);
        Flush();
        return DeptView();
    }

    CCustDayView* CustDayView() const { return qobject_cast<CCustDayView*>(frame->ActiveView()); }
    CDeptCPView* DeptView() const { return qobject_cast<CDeptCPView*>(frame->ActiveView()); }
    CProdView* ProdView() const { return qobject_cast<CProdView*>(frame->ActiveView()); }

    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QWidget* Target() const {
        QWidget* w = QApplication::focusWidget();
        return w ? w : frame->ActiveView();
    }
    // A key as the keyboard or the scanner sends it to the focused control.
    void Key(int key, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(Target(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        if (QWidget* t = Target())
            QApplication::sendEvent(t, &release);
        Flush();
    }
    void Type(const QString& text) {
        for (QChar c : text)
            Key(c.isDigit() ? Qt::Key_0 + (c.unicode() - '0') : Qt::Key_A, QString(c));
    }
    void Type(const char* text) { Type(QString::fromLatin1(text)); }
    // The Up/Down arrow keys as the frame hands them to the screen.
    void ListStep(int delta) { Key(delta < 0 ? Qt::Key_Up : Qt::Key_Down); }
    // Types a value into the product entry field and confirms it with Enter.
    void Count(const char* value) {
        ProdView()->Entry()->selectAll();
        Key(Qt::Key_Backspace);
        Type(value);
        Key(Qt::Key_Return);
    }

    // A list's cells as its model gives them to the view.
    static QString Cell(const QAbstractItemView* list, int row, int column) {
        return list->model()->index(row, column).data().toString();
    }
    static QColor CellColour(const QAbstractItemView* list, int row, int column) {
        return list->model()->index(row, column).data(Qt::ForegroundRole).value<QBrush>().color();
    }
    static int Rows(const QAbstractItemView* list) { return list->model()->rowCount(); }
    static QStringList Column(const QAbstractItemView* list, int column) {
        QStringList out;
        for (int r = 0; r < Rows(list); ++r) out << Cell(list, r, column);
        return out;
    }
    // The texts of a shipped language, as the start screen loads them.
    void UseLanguage(const QString& language) {
        if (language == QLatin1String("English"))
            return;  // the built-in texts
        ASSERT_TRUE(InstallShippedLanguageFiles(QString()));
        doc->Props.Language = language;
        doc->LangTable.SetFileName(LanguageFilePath(language));
        ASSERT_TRUE(doc->LangTable.Load());
    }
    // The captions of the list's columns that do not fit their column, with
    // what they need; empty when all fit.
    static QStringList ClippedHeaders(const QTreeView* list) {
        const QHeaderView* head = list->header();
        const int margins = 2 * head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head);
        const QFontMetrics metrics(head->font());
        QStringList clipped;
        for (int k = 0; k < list->model()->columnCount(); ++k) {
            const QString text = list->model()->headerData(k, Qt::Horizontal).toString();
            const int needed = metrics.horizontalAdvance(text) + margins;
            if (needed > head->sectionSize(k))
                clipped << QStringLiteral("%1 (%2 > %3)").arg(text).arg(needed).arg(
                               head->sectionSize(k));
        }
        return clipped;
    }

    // The captions among the screen's labels that are wider than their place.
    static QStringList ClippedLabels(const QWidget* view, std::initializer_list<int> ids) {
        QStringList clipped;
        for (int id : ids) {
            const auto* label = qobject_cast<const QLabel*>(
                static_cast<const CScreenView*>(view)->Control(id));
            if (label && QFontMetrics(label->font()).horizontalAdvance(label->text()) >
                             label->contentsRect().width())
                clipped << label->text();
        }
        return clipped;
    }
    // Every language the program speaks: the built-in English and the shipped ones.
    static QStringList AllLanguages() { return QStringList{QStringLiteral("English")} + ShippedLanguages(); }
    // Keeps a picture of the frame where MERVO_SCREENSHOT_OUT names a folder.
    void KeepScreenshot(const QString& name) const {
        const QString dir = qEnvironmentVariable("MERVO_SCREENSHOT_OUT");
        if (!dir.isEmpty())
            frame->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }

    QString Working(const char* name) {
        return QString::fromLatin1(
            device.read(QStringLiteral("\\Linen_XML\\") + QString::fromLatin1(name)));
    }
    QStringList Messages() {
        QStringList out;
        for (const auto& s : device.prompts().shown) out << s.kind + u':' + s.text;
        return out;
    }

    std::unique_ptr<CMervoDoc> doc;
    std::unique_ptr<CMainFrame> frame;
};
