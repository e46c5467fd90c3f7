#include "results/textexport.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// The width of each column: its caption or its longest cell, over every row whatever the
// check marks. Yields before each cell; rows removed meanwhile are simply not visited.
std::vector<qsizetype> CaptionAndCellColumnWidths(const RowList& list, qsizetype rowCount,
                                                  StoppableYield& yield) {
    std::vector<qsizetype> widths;
    for (int k = 0; k < list.columnTotal(); ++k) {
        qsizetype width = list.column(k).caption.size();
        for (qsizetype i = 0; i < rowCount && i < list.size(); ++i) {
            yield();
            width = qMax(width, list.cellLength(i, k));
        }
        widths.push_back(width);
    }
    return widths;
}

// Appends one cell as UTF-8, padded to `width` UTF-16 units (the cell has `length`), and
// its TAB.
void AppendCell(QByteArray& line, QByteArrayView utf8, qsizetype length, qsizetype width) {
    line += utf8;
    if (width > length) {
        line.append(width - length, ' ');
    }
    line += '\t';
}

// Every cell padded to its column's widest text, captions included.
class AlignedTextFormat final : public TableLineFormat {
public:
    void measure(const RowList& list, qsizetype rowCount, StoppableYield& yield) override {
        m_widths = CaptionAndCellColumnWidths(list, rowCount, yield);
    }

    QByteArray header(const RowList& list, StoppableYield& yield) override {
        QByteArray line;
        for (int k = 0; k < int(m_widths.size()); ++k) {
            yield();
            const QString caption = k < list.columnTotal() ? list.column(k).caption : QString();
            AppendCell(line, caption.toUtf8(), caption.size(), m_widths[size_t(k)]);
        }
        line += "\r\n";
        return line;
    }

    QByteArray rowLine(const RowList& list, qsizetype row, RowLineYield& yield) override {
        QByteArray line;
        for (int k = 0; k < int(m_widths.size()); ++k) {
            yield();
            AppendCell(line, list.cellUtf8(row, k), list.cellLength(row, k), m_widths[size_t(k)]);
        }
        line += "\r\n";
        return line;
    }

private:
    std::vector<qsizetype> m_widths;
};

}  // namespace

bool SaveAlignedText(const RowList& list, const QString& path, ProgressDisplay* progress,
                     ErrorReporter& errors, EventYield& events, const LongOperation* operation) {
    ErrorTrap trap(errors, u"Main.SaveAlignedText"_s);
    AlignedTextFormat format;
    return WriteTableLines(list, path, format, trap, progress, events, operation);
}

}  // namespace tallowin
