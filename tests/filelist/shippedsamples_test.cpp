#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

#include "core/fileopen.h"
#include "core/textdecoding.h"
#include "core/textsearch.h"
#include "filelist/folderscan.h"
#include "support/textfilereader.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

QString ShippedSamplesFolder() {
    return QDir(qEnvironmentVariable("TALLOWIN_TEST_FIXTURES") + u"/../Samples"_s).absolutePath();
}

// The sample files are what a first-time user tries the program on: every one must read
// cleanly, the byte-order marks the program understands must be represented, and the
// search for "apple" must find lines in several of them.
TEST(ShippedSamples, ReadCleanlyCoverTheMarksAndAnswerTheAppleSearch) {
    if (qEnvironmentVariableIsEmpty("TALLOWIN_TEST_FIXTURES")) {
        GTEST_SKIP() << "ctest tells where the sources are";
    }
    const QString folder = ShippedSamplesFolder();
    const QStringList names = ListFilesInFolder(folder, u"*.*"_s);
    ASSERT_GE(names.size(), 3) << folder.toStdString();

    QSet<TextEncoding> encodings;
    int filesWithApple = 0;
    const FoldedNeedle apple(u"apple"_s);
    for (const QString& name : names) {
        const QString path = folder + u"/"_s + name;
        encodings.insert(DetectByteOrderMark(ReadFileBytes(path).left(4)).encoding);
        const TextLines lines = ReadTextFileLines(path);
        bool found = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_FALSE(lines.at(i).contains(QChar(0xFFFD))) << name.toStdString();
            found = found || apple.occursIn(lines.at(i));
        }
        filesWithApple += found ? 1 : 0;
    }
    EXPECT_TRUE(encodings.contains(TextEncoding::Utf8));
    EXPECT_TRUE(encodings.contains(TextEncoding::Utf16LE));
    EXPECT_TRUE(encodings.contains(TextEncoding::SystemCodePage));
    EXPECT_GE(filesWithApple, 3);
}

}  // namespace
}  // namespace tallowin
