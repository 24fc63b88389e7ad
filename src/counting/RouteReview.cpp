/*
 * Shows a read-only, frameless, fixed-size dialog that lists a route's review lines in a
 * five-column QTreeWidget, with a title above and a legend, a back button and a summary below. The
 * constructor lays out every widget first and only then calls Fill. Fill turns each ReviewLine
 * into one row according to its kind, counts the marked product rows and chooses the row to open
 * on. HeadingDelegate paints heading rows across the whole line, with the status box on the right.
 * The event filter and showEvent let the list take the keys from the start, and Left or Back close
 * the dialog.
 */
#include "counting/RouteReview.h"

#include "app/CColorLabel.h"
#include "app/CIconButton.h"
#include "app/ControlStyles.h"
#include "app/DialogPlacement.h"
#include "counting/CountingUi.h"
#include "counting/StatusCell.h"
#include "store/CCP.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using CountingUi::ArialFont;
using CountingUi::Place;

namespace {

// The fixed size sets every Place call below: title 0–20, list 20–226, legend 228–272, and the
// bottom pair from kHeight - 46 = 274 down to 316.
constexpr int kWidth = 240;
constexpr int kHeight = 320;
// Item data: the line's kind (column 0) and, on a heading, its status.
constexpr int KindRole = Qt::UserRole + 51;
// The delegate reads all three roles from column 0. StatusRole holds the numeric code for the fill
// colour and StatusTextRole the word already translated, so painting needs no text lookup. The
// offsets 51–53 stay apart from StatusCellDelegate::FillRole (+41).
constexpr int StatusRole = Qt::UserRole + 52;
constexpr int StatusTextRole = Qt::UserRole + 53;

// A consumption point's heading across the whole line: its name on a grey
// band and its status in the status colour at the right, as the department
// screen shows it.
class HeadingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only rows whose KindRole is Heading are drawn by hand; product and unreadable rows keep the
    // default painting.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.data(KindRole).toInt() != ReviewLine::Heading) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The text is cleared before the style draws, so the style paints only the background,
        // focus and selection. The name is drawn later, shortened to fit beside the status box.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString name = opt.text;
        opt.text.clear();
        const bool selected = opt.state & QStyle::State_Selected;
        painter->save();
        // The grey band is left out on a selected row so that the selection highlight shows
        // through.
        if (!selected)
            painter->fillRect(option.rect, QColor(0xdc, 0xdc, 0xdc));
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        QFont bold = opt.font;
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        const QString status = index.data(StatusTextRole).toString();
        // The status box is as wide as its bold text plus 8 pixels, which gives 4 on each side of
        // the centred word.
        const int statusWidth = metrics.horizontalAdvance(status) + 8;
        const QRect cell = option.rect.adjusted(1, 1, -2, -1);
        // The box is right-aligned to the cell. With cell.right() 237 and a width of 50, left is
        // 237 - 50 + 1 = 188, so the box covers 188–237.
        const QRect statusRect(cell.right() - statusWidth + 1, cell.top(), statusWidth,
                               cell.height());
        painter->fillRect(statusRect, StatusColor(index.data(StatusRole).toInt()));
        painter->setFont(bold);
        painter->setPen(StatusTextColor());
        painter->drawText(statusRect, Qt::AlignCenter, status);
        // The name starts 2 pixels into the cell and stops 4 pixels short of the status box. With
        // cell.left() 1 and the box at 188, it starts at 3 with width 181, so it ends at 183.
        const QRect nameRect(cell.left() + 2, cell.top(), statusRect.left() - cell.left() - 6,
                             cell.height());
        painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText)
                                 : opt.palette.color(QPalette::Text));
        // ElideRight shortens the name only when it would reach the status box; the box itself is
        // never shortened.
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(name, Qt::ElideRight, nameRect.width()));
        painter->restore();
    }
};

}  // namespace

// The lines are kept in m_lines for Lines(). The lookup is stored before any text is fetched,
// because the next lines already call m_text.
RouteReview::RouteReview(const QString& title, std::vector<ReviewLine> lines, int startLine,
                         TextLookup text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_text(std::move(text)),
      m_lines(std::move(lines)) {
    setObjectName(QStringLiteral("RouteReview"));
    setWindowTitle(m_text(1020, QStringLiteral("Review")));
    SetDialogFont(this);
    setFixedSize(kWidth, kHeight);

    m_title = new CColorLabel(this);
    SetTitleStyle(*m_title);
    m_title->setAlignment(Qt::AlignCenter);
    Place(m_title, 0, 0, kWidth, 20);
    CountingUi::FitText(*m_title, title, 16, 10);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("reviewList"));
    m_list->setRootIsDecorated(false);
    m_list->setIndentation(0);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFont(ArialFont(m_list, 11, false));
    // Two sizes of one product differ at the end of the name.
    m_list->setTextElideMode(Qt::ElideMiddle);
    // Only column 0 gets the delegate. Heading rows are first-column-spanned in Fill, so that one
    // cell covers the whole line.
    m_list->setItemDelegateForColumn(ColMark, new HeadingDelegate(m_list));
    Place(m_list, 0, 20, kWidth, 206);

    // A header item gives each column its caption through the language lookup. The numeric
    // captions are right-aligned to match the numbers beneath them.
    auto* header = new QTreeWidgetItem();
    header->setText(ColMark, QString());
    header->setText(ColProduct, m_text(49, QStringLiteral("Product")));
    header->setText(ColCount, m_text(1021, QStringLiteral("Count")));
    header->setText(ColNorm, m_text(1022, QStringLiteral("Norm")));
    header->setText(ColOrder, m_text(55, QStringLiteral("Order")));
    for (int c = ColCount; c <= ColOrder; ++c)
        header->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    m_list->setHeaderItem(header);
    QHeaderView* columns = m_list->header();
    // The last section is not stretched, because the product column takes up the spare width
    // instead.
    columns->setStretchLastSection(false);
    columns->setSectionsMovable(false);
    columns->setMinimumSectionSize(10);
    // The numbers keep their room ("-9999" and the caption); the product
    // name takes what is left.
    const QFontMetrics metrics(m_list->font());
    // One width serves all three number columns. It is the larger of "-9999" and the widest
    // caption, each plus 6 pixels, so a long translated caption widens all three columns alike.
    int numberWidth = metrics.horizontalAdvance(QStringLiteral("-9999")) + 6;
    for (int c = ColCount; c <= ColOrder; ++c)
        numberWidth = std::max(numberWidth, metrics.horizontalAdvance(header->text(c)) + 6);
    for (int c = 0; c < ColumnCount; ++c)
        columns->setSectionResizeMode(c,
                                      c == ColProduct ? QHeaderView::Stretch : QHeaderView::Fixed);
    // A line has two marks at most: an order item has no count.
    QFont bold = m_list->font();
    bold.setBold(true);
    // The mark column fits the widest mark pair in bold plus 12 pixels of padding.
    m_list->setColumnWidth(ColMark,
                           QFontMetrics(bold).horizontalAdvance(QStringLiteral("+-")) + 12);
    for (int c = ColCount; c <= ColOrder; ++c) m_list->setColumnWidth(c, numberWidth);

    m_legend = new QLabel(this);
    m_legend->setObjectName(QStringLiteral("legend"));
    m_legend->setFont(ArialFont(m_legend, 11, false));
    // Plain text keeps translated legend strings from being read as rich text; the "\n" separators
    // give one line per mark.
    m_legend->setTextFormat(Qt::PlainText);
    m_legend->setText(u"+  "_s + m_text(1023, QStringLiteral("count above twice the norm")) +
                      u"\n-  "_s + m_text(1024, QStringLiteral("negative order")) + u"\n?  "_s +
                      m_text(1025, QStringLiteral("order item not counted")));
    Place(m_legend, 4, 228, kWidth - 8, 44);

    m_back = CountingUi::IconButton(this, 1030, IconBack, IconBackPressed, IconBackDisabled);
    // The back button sits at the bottom left, 42 pixels square, with 4 pixels below it. The
    // summary takes the rest of that strip, from x 50.
    Place(m_back, 1, kHeight - 46, 42, 42);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setFont(ArialFont(m_summary, 13, true));
    Place(m_summary, 50, kHeight - 46, kWidth - 54, 42);

    // Back only rejects, because the dialog never changes anything. Its result just closes it.
    connect(m_back, &QAbstractButton::clicked, this, &QDialog::reject);
    // The filter sees the list's key presses before the list handles them; see eventFilter.
    m_list->installEventFilter(this);
    // Fill runs last because it writes to both m_list and m_summary, which must already exist.
    Fill(startLine);
    m_list->setFocus();
}

// Any code other than Done or In Progress gets the To Do text, just as StatusColor paints any
// other code red.
QString RouteReview::StatusText(int statusCode) const {
    if (statusCode == CCP::StatusDone)
        return m_text(34, QStringLiteral("Done"));
    if (statusCode == CCP::StatusInProgress)
        return m_text(35, QStringLiteral("In Progress"));
    return m_text(36, QStringLiteral("To Do"));
}

// Runs once, from the constructor, on an empty list with m_marked at zero. It adds one top-level
// row per line, in the order of m_lines.
void RouteReview::Fill(int startLine) {
    const QColor markedFill(0xff, 0xe0, 0x99);
    const QColor markColour(0xb0, 0x00, 0x00);
    QFont markFont = m_list->font();
    markFont.setBold(true);
    QTreeWidgetItem* start = nullptr;
    for (const ReviewLine& line : m_lines) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setData(ColMark, KindRole, int(line.kind));
        // The row index is needed for setFirstColumnSpanned, which takes a row rather than an
        // item.
        const int row = m_list->indexOfTopLevelItem(item);
        switch (line.kind) {
            case ReviewLine::Heading:
                // The key and the name are joined into the column-0 text, which the heading
                // delegate draws as the name.
                item->setText(ColMark, line.key + u"  "_s + line.name);
                item->setData(ColMark, StatusRole, line.status);
                item->setData(ColMark, StatusTextRole, StatusText(line.status));
                m_list->setFirstColumnSpanned(row, QModelIndex(), true);
                // The first heading is the fallback, and a heading whose cpLine equals startLine
                // replaces it. With headings at cpLine 3, 7 and 9 and a startLine of 7, the choice
                // moves from 3 to 7 and stays there. With no headings at all, no row is made
                // current.
                if (line.cpLine == startLine || !start)
                    start = item;
                break;
            case ReviewLine::Unreadable:
                // An unreadable line spans the row as a single message in the mark colour, and it
                // is not counted as marked.
                item->setText(ColMark, m_text(1026, QStringLiteral("The products cannot be read")));
                item->setForeground(ColMark, markColour);
                m_list->setFirstColumnSpanned(row, QModelIndex(), true);
                break;
            case ReviewLine::Product: {
                item->setText(ColMark, MarkText(line.marks));
                item->setText(ColProduct, line.product);
                // The tooltip shows the whole name, led by the code when there is one, because
                // ElideMiddle may cut the name in the cell.
                item->setToolTip(ColProduct, line.code.isEmpty()
                                                 ? line.product
                                                 : line.code + u"  "_s + line.product);
                item->setText(ColCount, line.count);
                item->setText(ColNorm, line.norm);
                item->setText(ColOrder, line.order);
                for (int c = ColCount; c <= ColOrder; ++c)
                    item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
                // Any non-zero mark counts the row once, fills every column and sets the mark
                // column in bold and in the mark colour.
                if (line.marks != 0) {
                    ++m_marked;
                    for (int c = 0; c < ColumnCount; ++c) item->setBackground(c, markedFill);
                    item->setForeground(ColMark, markColour);
                    item->setFont(ColMark, markFont);
                }
                break;
            }
        }
    }
    // The summary picks one of three texts. With 0 it is the nothing-to-check text, with 1 the
    // singular text, and with 3 "%1 lines to check" gets "3".
    m_summary->setText(
        m_marked == 0 ? m_text(1027, QStringLiteral("Nothing to check"))
        : m_marked == 1
            ? m_text(1028, QStringLiteral("1 line to check"))
            : m_text(1029, QStringLiteral("%1 lines to check")).arg(QString::number(m_marked)));
    // PositionAtTop puts the chosen consumption point's heading in the first visible row, with its
    // products below.
    if (start) {
        m_list->setCurrentItem(start);
        m_list->scrollToItem(start, QAbstractItemView::PositionAtTop);
    }
}

void RouteReview::showEvent(QShowEvent* event) {
    // Over the handheld's whole screen, soft keys included: nothing behind
    // it can be reached until it is closed.
    move(HandheldScreen(parentWidget()).topLeft());
    QDialog::showEvent(event);
    // The keys go to the list from the start (Up, Down, Escape, Left).
    activateWindow();
    m_list->setFocus();
}

// Only key presses on the list are taken. Left and Back close the dialog and are consumed, so the
// list never scrolls on them. Escape and every other key pass on; QDialog rejects on Escape
// itself.
bool RouteReview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Left is Back on every screen; in the list it would only scroll sideways.
        if (key == Qt::Key_Left || key == Qt::Key_Back) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RouteReview::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The border is painted after the base class, so that the dialog's own background cannot cover
    // it.
    PaintDialogBorder(this);
}
