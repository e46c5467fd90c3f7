/*
 * Keeps a record of the sample files that sit beside the program and brings them back into a file
 * list. RecordSampleFiles stores the samples' full paths, joined by "|" and scrambled, in the
 * settings; LoadSampleFiles unscrambles that value with the same key and appends the paths whose
 * files still exist. Scrambling adds the key's bytes to the text's UTF-8 bytes and carries each
 * sum as a Windows-1252 character, so both directions must share the key and the wrap rule.
 */
#include "filelist/samplefiles.h"

#include <QByteArray>
#include <QUrl>

#include "core/paths.h"
#include "core/textdecoding.h"
#include "filelist/folderscan.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

constexpr QChar kSampleSeparator = u'|';

// At least one byte is always returned, so the index i % keyBytes.size() used by both directions
// never divides by zero.
QByteArray KeyBytes(const QString& key) {
    QByteArray bytes = key.toUtf8();
    if (bytes.isEmpty()) {
        bytes.append('\0');  // an empty key leaves the codes as they are
    }
    return bytes;
}

// The byte a Windows-1252 character stands for; characters outside it count as "?".
int Windows1252Code(char16_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return character;
    }
    for (int code = 0x80; code < 0xA0; ++code) {
        if (Windows1252ToUnicode(static_cast<unsigned char>(code)) == character) {
            return code;
        }
    }
    return '?';
}

}  // namespace

QString ScrambleText(const QString& text, const QString& key) {
    const QByteArray bytes = text.toUtf8();
    const QByteArray keyBytes = KeyBytes(key);
    QString result;
    result.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The key repeats over the text byte by byte. A UTF-8 byte of 195 with a key byte of 109
        // sums to 304, which wraps to 49; an ASCII "a" (97) with the same key byte gives 206,
        // which is kept.
        int code = static_cast<unsigned char>(bytes[i]) +
                   static_cast<unsigned char>(keyBytes[i % keyBytes.size()]);
        if (code >= 256) {
            code -= 255;
        }
        result.append(QChar(Windows1252ToUnicode(static_cast<unsigned char>(code))));
    }
    return result;
}

QString UnscrambleText(const QString& text, const QString& key) {
    const QByteArray keyBytes = KeyBytes(key);
    QByteArray bytes;
    bytes.reserve(text.size());
    // Each character came from one scrambled byte, so character i pairs with key byte i as it did
    // when scrambling. The wrap here undoes the one there: 49 - 109 = -60, plus 255, gives 195
    // back.
    for (qsizetype i = 0; i < text.size(); ++i) {
        int code = Windows1252Code(text[i].unicode()) -
                   static_cast<unsigned char>(keyBytes[i % keyBytes.size()]);
        if (code <= 0) {
            code += 255;
        }
        bytes.append(static_cast<char>(code));
    }
    return QString::fromUtf8(bytes);
}

QString SamplesFolder(const Platform& platform) {
    return platform.programFolder + Separator(NativePathStyle()) + u"Samples"_s;
}

void RecordSampleFiles(Platform& platform) {
    const QString folder = SamplesFolder(platform);
    const QStringList names = ListFilesInFolder(folder, u"*.*"_s);
    QStringList paths;
    for (const QString& name : names) {
        paths.append(folder + Separator(NativePathStyle()) + name);
    }
    platform.settings.write(kSnapshotKey, ScrambleText(paths.join(kSampleSeparator), kScrambleKey));
}

void LoadSampleFiles(Platform& platform, RowList& list) {
    const QString recorded =
        UnscrambleText(platform.settings.read(kSnapshotKey, QString()), kScrambleKey);
    const QStringList paths = recorded.split(kSampleSeparator, Qt::SkipEmptyParts);
    for (const QString& path : paths) {
        // Files gone since the record was made, and paths already listed, are passed over.
        if (FileExists(path) && !list.containsText(path)) {
            list.appendRow(path);
        }
    }
    if (AskYesNo(platform, kOpenSamplesQuestion)) {
        platform.shell.open(
            QUrl::fromLocalFile(SamplesFolder(platform) + Separator(NativePathStyle())));
    }
}

}  // namespace tallowin
