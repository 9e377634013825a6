#include "bench/plot/check_sheet_document.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QChart>
#include <QGraphicsScene>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/core/check_sheet.h"
#include "bench/plot/sweep_chart.h"
#include "platform/output_file.h"

namespace bench {
namespace {

constexpr int kPdfResolution = 300;
constexpr double kMarginMm = 15;
constexpr double kFontPoints = 10;
// Laid out at about the width it is printed at, so that its texts keep their
// size on paper.
const QSizeF kPlotLayout(760, 500);
constexpr double kPlotScreenWidth = 600;  // on the page, in pixels of a 96 dpi screen
constexpr int kPlotObject = QTextFormat::UserObject + 1;
const QString kPlotPlace = QStringLiteral("[plot]");
const QColor kWarningColour(0xb7, 0x1c, 0x1c);

QString Escaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

// The plot drawn where the text keeps its place, as lines and letters rather
// than pixels: as sharp as the printer prints, and its texts can be read
// back from the file.
class PlotObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    PlotObject(const BenchRun& run, QString title, QSizeF size) : m_run(run), m_title(std::move(title)), m_size(size) {}

    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat&) override { return m_size; }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat&) override
    {
        QGraphicsScene scene;
        QChart* chart = BuildSweepChart(m_run, m_title);
        scene.addItem(chart);  // the scene owns it now
        chart->setGeometry(QRectF(QPointF(0, 0), kPlotLayout));
        scene.render(painter, rect, QRectF(QPointF(0, 0), kPlotLayout));
    }

private:
    const BenchRun& m_run;
    QString m_title;
    QSizeF m_size;
};

QString FactsHtml(const CsvFacts& facts)
{
    // Two facts to a line: the tables need the room.
    QString html = QStringLiteral("<table cellpadding='1' width='100%'>");
    for (std::size_t i = 0; i < facts.size(); i += 2) {
        html += QStringLiteral("<tr>");
        for (std::size_t j = i; j < i + 2; ++j)
            html += j < facts.size() ? QStringLiteral("<td>%1:</td><td><b>%2</b></td>")
                                           .arg(Escaped(facts[j].first), Escaped(facts[j].second))
                                     : QStringLiteral("<td></td><td></td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// A curve's table; its head, with the SELECT inputs to set, is repeated on
// every page the table runs over.
QString CurveHtml(const SheetCurve& curve, const Tolerances& tolerances)
{
    constexpr int kWidths[] = {23, 15, 19, 23, 20};  // per cent; the reading gets room for a pen
    QString html = QStringLiteral(
                       "<table border='1' cellspacing='0' cellpadding='3' width='100%' style='border-collapse: "
                       "collapse; margin-top: 12px'><thead><tr><th colspan='%1' align='left'>%2</th></tr><tr>")
                       .arg(kSheetHeads.size())
                       .arg(Escaped(SheetCurveHeading(curve.role)));
    for (std::size_t c = 0; c < kSheetHeads.size(); ++c)
        html += QStringLiteral("<th width='%1%'>%2</th>").arg(kWidths[c]).arg(QString::fromUtf8(kSheetHeads[c]));
    html += QStringLiteral("</tr></thead>");
    bool atExit = false;
    for (const SheetRow& row : curve.rows) {
        html += QStringLiteral("<tr>");
        for (const std::string& cell : SheetCells(row))
            html += QStringLiteral("<td align='right'>%1</td>").arg(Escaped(cell));
        html += QStringLiteral("</tr>");
        atExit = atExit || row.atExit;
    }
    html += QStringLiteral("</table>");
    if (atExit)
        html += QStringLiteral("<p style='font-size: small'>%1</p>").arg(QString::fromUtf8(kSheetExitNote));
    if (!curve.transients.empty()) {
        html += QStringLiteral("<p>%1:</p><ul>").arg(Escaped(SheetTransientHeading(tolerances)));
        for (const SheetTransient& transient : curve.transients)
            html += QStringLiteral("<li>%1</li>").arg(Escaped(SheetTransientText(transient)));
        html += QStringLiteral("</ul>");
    }
    return html;
}

QString Html(const BenchProject& project, const BenchRun& run, const SheetVerdict& verdict, const std::tm& date)
{
    QString html = QStringLiteral("<h2>Лист проверки зажигания стробоскопом</h2>");
    html +=
        QStringLiteral("<p style='color: %1'><b>%2</b></p>")
            .arg(verdict.warning.empty() ? QStringLiteral("black") : kWarningColour.name(), Escaped(verdict.firstLine));
    html += FactsHtml(RunFacts(project, run.settings, date));
    html += QStringLiteral("<p align='center'>%1</p>").arg(kPlotPlace);
    html += QStringLiteral(
        "<p style='font-size: small'>Закрашенные значки (● ■ ▲) — УОЗ, показанный стендом в точках кривой, "
        "полые — выбранная кривая; ◇ — искра при выходе элемента; штрихпунктир — накопление "
        "(правая ось, мс).</p>");
    for (const SheetCurve& curve : CheckSheetCurves(run))
        html += CurveHtml(curve, run.settings.tolerances);
    html += QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(kSheetNote));
    return html;
}

// The sheet laid out for a device in pages of its size: the text in the
// middle, a line for the warning above it where there is one, and one for
// the page's number below.
class SheetPages {
public:
    SheetPages(QPaintDevice& device, QSizeF page, const BenchProject& project, const BenchRun& run, const std::tm& date)
        : m_verdict(SheetVerdictOf(run)),
          m_plot(run,
                 QStringLiteral("Опережение и накопление по оборотам, шаг %1 об/мин").arg(run.settings.sweep.stepRpm),
                 QSizeF(kPlotScreenWidth, kPlotScreenWidth * kPlotLayout.height() / kPlotLayout.width()) *
                     (device.logicalDpiX() / 96.0)),
          m_folder(QString::fromStdString(project.folder.filename().string())), m_page(page)
    {
        QFont font = m_document.defaultFont();
        font.setPointSizeF(kFontPoints);
        m_document.setDefaultFont(font);
        m_lineHeight = QFontMetricsF(font, &device).height();
        m_head = m_verdict.warning.empty() ? 0 : 2 * m_lineHeight;
        m_body = page.height() - m_head - 2 * m_lineHeight;
        m_document.documentLayout()->registerHandler(kPlotObject, &m_plot);
        m_document.setDocumentMargin(0);
        m_document.setHtml(Html(project, run, m_verdict, date));
        QTextCursor place = m_document.find(kPlotPlace);
        QTextCharFormat plot;
        plot.setObjectType(kPlotObject);
        place.insertText(QString(QChar::ObjectReplacementCharacter), plot);
        // Laid out only now, whole: a change after the first layout leaves
        // the blocks after it unlaid on the later pages.
        m_document.documentLayout()->setPaintDevice(&device);
        m_document.setPageSize(QSizeF(page.width(), m_body));
    }

    int Count() const { return m_document.pageCount(); }

    void Paint(QPainter& painter, int index) const
    {
        painter.save();
        QFont font = m_document.defaultFont();
        if (!m_verdict.warning.empty()) {
            QFont bold = font;
            bold.setBold(true);
            painter.setFont(bold);
            painter.setPen(kWarningColour);
            painter.drawText(QRectF(0, 0, m_page.width(), m_lineHeight * 1.5), Qt::AlignLeft | Qt::AlignTop,
                             QString::fromStdString(m_verdict.warning));
        }
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(
            QRectF(0, m_page.height() - m_lineHeight, m_page.width(), m_lineHeight), Qt::AlignRight | Qt::AlignBottom,
            QStringLiteral("%1 — лист проверки, страница %2 из %3").arg(m_folder).arg(index + 1).arg(Count()));
        painter.translate(0, m_head - index * m_body);
        const QRectF view(0, index * m_body, m_page.width(), m_body);
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        m_document.documentLayout()->draw(&painter, context);
        painter.restore();
    }

private:
    SheetVerdict m_verdict;
    PlotObject m_plot;
    QString m_folder;
    QSizeF m_page;
    QTextDocument m_document;
    double m_lineHeight = 0, m_head = 0, m_body = 0;
};

// Whether `path` holds a PDF document or nothing at all, read without
// following a link or waiting on a pipe.
bool HoldsPdfOrNothing(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    char head[5] = {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const ssize_t got = regular ? ::read(fd, head, sizeof head) : -1;
    ::close(fd);
    return got == 0 || (got == sizeof head && std::string_view(head, sizeof head) == "%PDF-");
}

}  // namespace

void PrintCheckSheet(QPagedPaintDevice& device, const BenchProject& project, const BenchRun& run, const std::tm& date)
{
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    const SheetPages pages(device, QSizeF(device.width(), device.height()), project, run, date);
    QPainter painter(&device);
    for (int i = 0; i < pages.Count(); ++i) {
        if (i > 0)
            device.newPage();
        pages.Paint(painter, i);
    }
}

QByteArray CheckSheetPdf(const BenchProject& project, const BenchRun& run, const std::tm& date)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("IgnitionBench"));
        writer.setTitle(QStringLiteral("Лист проверки зажигания"));
        PrintCheckSheet(writer, project, run, date);
    }
    return buffer.data();
}

platform::Expected<void> WriteCheckSheetPdf(const std::filesystem::path& path, const BenchProject& project,
                                            const BenchRun& run, const std::tm& date)
{
    std::error_code error;
    // Another document at the name is the user's, whatever its name says.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)) && !HoldsPdfOrNothing(path))
        return platform::Unexpected("«" + path.string() +
                                    "» — не документ PDF: лист проверки в него не записан, файл оставлен как есть");
    const QByteArray pdf = CheckSheetPdf(project, run, date);
    return platform::ReplaceFile(path.string(),
                                 std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
}

}  // namespace bench

#include "check_sheet_document.moc"
