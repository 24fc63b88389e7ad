// Renders the program on a device root into a PNG file, for the README:
// the start screen, or with "review" the review of customer 1045's route R7
// on day 3 with a few counts entered (the device's files are written, so
// use a scratch copy of the demo device).
// Usage: mervo_screenshot DEVICE_ROOT FILE.png [review]
#include "app/CMainFrame.h"
#include "app/CMervoApp.h"
#include "app/CMervoDoc.h"
#include "app/ProgramScreens.h"
#include "counting/ReviewLines.h"
#include "counting/RouteReview.h"
#include "store/CCustomerData.h"

#include <QApplication>

#include <cstdio>

namespace {

// Counts for the review: product index and quantity per consumption point.
struct Count {
    int dept;
    int cp;
    int product;
    const char* quantity;
};

bool SaveReview(CMervoDoc& doc, CMainFrame& frame, const QString& file) {
    CCustomerData& data = doc.CustData();
    data.SetStoragePrefix(doc.Props.Storagelocation);
    if (!data.Select(QStringLiteral("R7"), 1045, 3, 0, QString(), QString(), 0, QString(), 0,
                     nullptr))
        return false;
    const Count counts[] = {
        {0, 0, 0, "32"}, {0, 0, 1, "130"}, {0, 0, 2, "25"}, {0, 0, 4, "95"},
        {0, 1, 0, "12"}, {0, 1, 1, "31"},  {0, 1, 2, "4"},
    };
    for (const Count& c : counts) {
        CDept* dept = data.GetDept(c.dept);
        CCP* cp = dept ? dept->GetCP(c.cp) : nullptr;
        if (!cp || data.LoadProducts(dept->DeptID, cp->CPID) != 0)
            return false;
        cp->SetQuantityText(c.product, QString::fromLatin1(c.quantity));
    }
    RouteReview review(
        doc.Text(1020, QStringLiteral("Review")) + QStringLiteral(": ") + data.CustName +
            QStringLiteral(", ") + data.RouteDesc,
        BuildReviewLines(data), 0,
        [&doc](int key, const QString& text) { return doc.Text(key, text); }, &frame);
    review.show();
    QApplication::processEvents();
    return review.grab().save(file);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mervo"));
    const QStringList args = QApplication::arguments();
    const bool review = args.size() == 4 && args[3] == QStringLiteral("review");
    if (args.size() != 3 && !review) {
        std::fprintf(stderr, "usage: mervo_screenshot DEVICE_ROOT FILE.png [review]\n");
        return 2;
    }
    CMervoApp app;
    if (!app.InitInstance(args[1], RegisterProgramScreens))
        return 1;
    QApplication::processEvents();
    if (review)
        return SaveReview(*app.Document(), *app.MainFrame(), args[2]) ? 0 : 1;
    return app.MainFrame()->grab().save(args[2]) ? 0 : 1;
}
