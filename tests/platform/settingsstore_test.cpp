// The settings file: one that is not a regular file is never opened, and values that do not read
// as text fall back to the caller's default.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/mainwindow.h"
#include "platform_qt/qtplatform.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::TempFolder;

// Opening a FIFO for reading blocks until a writer comes; the alarm ends a test that would
// otherwise hang there.
class AlarmGuard {
public:
    AlarmGuard() { alarm(20); }
    ~AlarmGuard() { alarm(0); }
};

TEST(SettingsStoreTest, APathThatIsNotARegularFileIsNotOpenedAndTheSettingsLiveInMemory) {
    TempFolder folder;
    const QString fifo = folder.filePath(u"fifo.conf"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString directory = folder.filePath(u"folder.conf"_s);
    ASSERT_TRUE(QDir().mkpath(directory));
    for (const QString& path : {fifo, directory, u"/dev/null"_s}) {
        SCOPED_TRACE(path.toStdString());
        const AlarmGuard alarm;
        QtSettingsStore store(path);
        EXPECT_TRUE(store.problem().contains(path)) << store.problem().toStdString();
        EXPECT_TRUE(store.problem().contains(u"not a regular file"_s));
        EXPECT_EQ(store.read(u"Text1"_s, u"default"_s), u"default"_s);
        store.write(u"Text1"_s, u"typed"_s);
        EXPECT_EQ(store.read(u"Text1"_s, u"default"_s), u"typed"_s);
    }
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));  // left as it was
}

TEST(SettingsStoreTest, ARegularFileOrNoFileIsKept) {
    TempFolder folder;
    const QString path = folder.filePath(u"Quenby.conf"_s);
    {
        QtSettingsStore store(path);
        EXPECT_TRUE(store.problem().isEmpty());
        store.write(u"Text1"_s, u"a, b; \"c\""_s);
    }
    QtSettingsStore again(path);
    EXPECT_EQ(again.read(u"Text1"_s, {}), u"a, b; \"c\""_s);
}

// Values as a damaged or hand-edited file holds them.
TEST(SettingsStoreTest, ValuesThatDoNotReadAsTextFallBackToTheDefault) {
    struct Case {
        const char* line;
        QString expected;
    };
    const Case cases[] = {
        {"Text1=plain", u"plain"_s},
        {"Text1=a, b", u"a, b"_s},  // unquoted: read back as a list
        {"Text1=@Rect(1 2 3 4)", u"default"_s},
        {"Text1=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5-garbage)", u"default"_s},
        {"Text1=@ByteArray(bytes)", u"bytes"_s},
        {"Text1=@Size(10 20)", u"default"_s},
        {"Text1", u"default"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempFolder folder;
        const QByteArray content = QByteArray("[Tallowin]\n") + c.line + "\n";
        const QString path = folder.write(u"Quenby.conf"_s, content);
        QtSettingsStore store(path);
        EXPECT_EQ(store.read(u"Text1"_s, u"default"_s), c.expected);
    }
}

TEST(SettingsStoreTest, AFileOfBinaryGarbageGivesTheDefaults) {
    TempFolder folder;
    QByteArray garbage;
    for (int i = 0; i < 65536; ++i) {
        garbage += char((i * 7919 + 13) % 256);
    }
    const QString path = folder.write(u"Quenby.conf"_s, garbage);
    QtSettingsStore store(path);
    EXPECT_TRUE(store.problem().isEmpty());
    EXPECT_EQ(store.read(u"Check1"_s, u"0"_s), u"0"_s);
    EXPECT_EQ(store.read(u"Combo1"_s, {}), QString());
}

// Damaged values of every setting the main window reads at its start: it starts with the
// defaults in their place.
TEST(SettingsStoreTest, TheMainWindowStartsOverDamagedValues) {
    testing::FakePlatform fake;
    const QString huge = QString(200'000, u'9');
    for (const char* key : {"Check1", "Check14", "WindowPlace", "TopDivider", "MainDivider",
                            "FileColumnWidths", "ResultColumnWidths", "Text5"}) {
        fake.settings.write(QString::fromLatin1(key), huge);
    }
    fake.settings.write(u"WindowPlace"_s, u"-99999999,99999999,-5,x"_s);
    fake.settings.write(u"TopDivider"_s, u"2147483647,2147483647"_s);
    fake.settings.write(u"FileColumnWidths"_s, u"0,-1,99999999999"_s);
    MainWindow form(fake.platform);
    form.load();
    form.show();
    EXPECT_FALSE(Find<QCheckBox>(form, "Check1")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(form, "Check14")->isChecked());
    EXPECT_TRUE(fake.errors.reports.empty());
    form.close();
}

}  // namespace
}  // namespace tallowin
