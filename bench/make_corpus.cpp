// Writes the benchmark corpora deterministically and a manifest of their expected counts.
//   make_corpus FOLDER [many|mid|big|huge|ten|gig|tiny|letters|latin|latinbig]...
// Each corpus is a folder of CSV-like files with CR LF line ends: 85% plain UTF-8, 10% UTF-8
// with a byte-order mark and 5% UTF-16LE with a mark ("huge", "ten" and "gig" are one plain
// UTF-8 file each, of 2 GB, 10 GB and 1 GB). "letters" is "mid" in plain UTF-8 only, with
// letters outside ASCII on every line (each row's note in Cyrillic, Greek and accented Latin);
// "latin" (100 files of 2 MB) and "latinbig" (4 of 100 MB) are plain UTF-8 with 94% of the notes
// in Latin-1 and Latin Extended-A letters (ł, ø, ü, ş, ğ, İ, ı...), as customer data is. The
// manifest (FOLDER/NAME.manifest) lists the files, the number of lines, of lines containing
// "pineapple" in any case, of distinct lines, and the UTF-16 units of all lines together. Files are
// written in blocks of a few MB as they are made, so any size takes the same memory.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

#include "benchcorpus.h"

using namespace Qt::StringLiterals;

namespace {

struct CorpusShape {
    const char* name;
    int files;
    qsizetype bytesPerFile;
    // Every file plain UTF-8, notes outside ASCII: every one (Mixed) or 94% of them (Latin).
    tallowin::bench::Letters letters = tallowin::bench::Letters::Ascii;
};

constexpr CorpusShape kShapes[] = {
    {"many", 2000, 50 * 1024},
    {"mid", 100, 2 * 1024 * 1024},
    {"big", 4, 100 * 1024 * 1024},
    {"huge", 1, qsizetype(2) * 1024 * 1024 * 1024},
    {"ten", 1, qsizetype(10) * 1024 * 1024 * 1024},
    {"gig", 1, qsizetype(1) * 1024 * 1024 * 1024},
    {"tiny", 10, 20 * 1024},
    {"letters", 100, 2 * 1024 * 1024, tallowin::bench::Letters::Mixed},
    {"latin", 100, 2 * 1024 * 1024, tallowin::bench::Letters::Latin},
    {"latinbig", 4, 100 * 1024 * 1024, tallowin::bench::Letters::Latin},
};

constexpr qsizetype kBlockBytes = 4 * 1024 * 1024;

// A block of whole rows in the file's encoding; `first` puts the byte-order mark in front.
QByteArray Encode(const QByteArray& utf8, int kind, bool first) {
    const QByteArray mark = !first      ? QByteArray()
                            : kind == 1 ? QByteArray("\xEF\xBB\xBF")
                            : kind == 2 ? QByteArray("\xFF\xFE")
                                        : QByteArray();
    if (kind == 2) {
        const QString text = QString::fromUtf8(utf8);
        return mark + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    return mark + utf8;
}

bool HoldsPineapple(const QByteArray& row) {
    static constexpr char kWord[] = "pineapple";
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::search(row.begin(), row.end(), kWord, kWord + sizeof kWord - 1,
                       [&](char a, char b) { return lower(a) == b; }) != row.end();
}

// UTF-16 units of valid UTF-8: one per lead byte, two for a four-byte sequence.
qint64 Utf16Units(const QByteArray& utf8) {
    qint64 units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        units += (b & 0xC0) != 0x80 ? 1 : 0;
        units += b >= 0xF0 ? 1 : 0;
    }
    return units;
}

int Write(const QString& root, const CorpusShape& shape) {
    const QString folder = root + u'/' + QString::fromLatin1(shape.name);
    QDir().mkpath(folder);
    tallowin::bench::CorpusWriter writer(std::uint64_t(0x5eed) + std::uint64_t(shape.files),
                                         shape.letters);
    qint64 lines = 0;
    qint64 pineapple = 0;
    qint64 utf16Units = 0;
    qint64 distinct = 0;
    QByteArray block;
    block.reserve(kBlockBytes + 256);
    for (int i = 0; i < shape.files; ++i) {
        // Every 20th file UTF-16, every 10th of the rest UTF-8 with a mark.
        const int kind = shape.letters != tallowin::bench::Letters::Ascii
                             ? 0
                             : (i % 20 == 7 ? 2 : (i % 10 == 3 ? 1 : 0));
        const QString name = u"f%1.csv"_s.arg(i, 5, 10, QLatin1Char('0'));
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        qsizetype written = 0;  // UTF-8 bytes of this file so far
        bool first = true;
        while (written < shape.bytesPerFile) {
            block.clear();
            qint64 rows = 0;
            while (block.size() < kBlockBytes && written + block.size() < shape.bytesPerFile) {
                const QByteArray row = writer.nextRow();
                block += row;
                block += "\r\n";
                ++rows;
                distinct += writer.lastRowWasRepeat() ? 0 : 1;
                pineapple += HoldsPineapple(row) ? 1 : 0;
            }
            // The units of the rows' text, without their line ends.
            utf16Units += Utf16Units(block) - 2 * rows;
            lines += rows;
            written += block.size();
            if (file.write(Encode(block, kind, first)) < 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
            first = false;
        }
    }
    QFile manifest(root + u'/' + QString::fromLatin1(shape.name) + u".manifest"_s);
    if (!manifest.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return 1;
    }
    QTextStream out(&manifest);
    out << "files " << shape.files << "\nlines " << lines << "\npineapple " << pineapple
        << "\ndistinct " << distinct << "\nutf16_units " << utf16Units << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(
            stderr,
            "usage: make_corpus FOLDER many|mid|big|huge|ten|gig|tiny|letters|latin|latinbig...\n");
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
