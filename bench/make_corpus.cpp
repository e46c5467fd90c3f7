// Writes the benchmark corpora deterministically and a manifest of their expected counts.
//   make_corpus FOLDER [many|mid|big|tiny]...
// Each corpus is a folder of CSV-like files with CR LF line ends: 85% plain UTF-8, 10% UTF-8
// with a byte-order mark and 5% UTF-16LE with a mark. The manifest (FOLDER/NAME.manifest)
// lists the files, the number of lines, of lines containing "pineapple" in any case, of
// distinct lines, and the UTF-16 units of all lines together.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTextStream>
#include <cstdio>

#include "benchcorpus.h"

using namespace Qt::StringLiterals;

namespace {

struct CorpusShape {
    const char* name;
    int files;
    qsizetype bytesPerFile;
};

constexpr CorpusShape kShapes[] = {
    {"many", 2000, 50 * 1024},
    {"mid", 100, 2 * 1024 * 1024},
    {"big", 4, 100 * 1024 * 1024},
    {"tiny", 10, 20 * 1024},
};

QByteArray Encode(const QByteArray& utf8, int kind) {
    if (kind == 1) {
        return QByteArray("\xEF\xBB\xBF") + utf8;
    }
    if (kind == 2) {
        const QString text = QString::fromUtf8(utf8);
        return QByteArray("\xFF\xFE") +
               QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    return utf8;
}

int Write(const QString& root, const CorpusShape& shape) {
    const QString folder = root + u'/' + QString::fromLatin1(shape.name);
    QDir().mkpath(folder);
    tallowin::bench::CorpusWriter writer(std::uint64_t(0x5eed) + std::uint64_t(shape.files));
    qint64 lines = 0;
    qint64 pineapple = 0;
    qint64 utf16Units = 0;
    QSet<QByteArray> distinct;
    QStringList names;
    for (int i = 0; i < shape.files; ++i) {
        // Every 20th file UTF-16, every 10th of the rest UTF-8 with a mark.
        const int kind = i % 20 == 7 ? 2 : (i % 10 == 3 ? 1 : 0);
        QByteArray utf8;
        utf8.reserve(shape.bytesPerFile + 256);
        while (utf8.size() < shape.bytesPerFile) {
            const QByteArray row = writer.nextRow();
            utf8 += row;
            utf8 += "\r\n";
            ++lines;
            utf16Units += QString::fromUtf8(row).size();
            if (row.toLower().contains("pineapple")) {
                ++pineapple;
            }
            distinct.insert(row);
        }
        const QString name = u"f%1.csv"_s.arg(i, 5, 10, QLatin1Char('0'));
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(Encode(utf8, kind)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        names.append(name);
    }
    QFile manifest(root + u'/' + QString::fromLatin1(shape.name) + u".manifest"_s);
    if (!manifest.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return 1;
    }
    QTextStream out(&manifest);
    out << "files " << shape.files << "\nlines " << lines << "\npineapple " << pineapple
        << "\ndistinct " << distinct.size() << "\nutf16_units " << utf16Units << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: make_corpus FOLDER many|mid|big|tiny...\n");
        return 2;
    }
    for (qsizetype a = 2; a < args.size(); ++a) {
        bool known = false;
        for (const CorpusShape& shape : kShapes) {
            if (args[a] == QString::fromLatin1(shape.name)) {
                known = true;
                if (Write(args[1], shape) != 0) {
                    return 1;
                }
            }
        }
        if (!known) {
            std::fprintf(stderr, "unknown corpus %s\n", qPrintable(args[a]));
            return 2;
        }
    }
    return 0;
}
